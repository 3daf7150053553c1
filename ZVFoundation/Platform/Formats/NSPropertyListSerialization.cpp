/*
 * Turns property lists into data and back, and is where a `PropertyListFailure` from either form
 * becomes nil and an `NSError`. Writing uses the XML form, while reading picks the form from the
 * data itself. The two file functions go through the same calls but drop the error.
 */
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"

#include "ZVFoundation/Platform/Formats/Private/PropertyListForms.h"

namespace zv {
namespace {

Ref<NSError> errorFor(const PropertyListFailure& failure) {
  return NSError::errorWithDescription(NSPropertyListErrorDomain, 0, failure.what());
}

}  // namespace

Ref<NSData> NSPropertyListSerialization::dataFromPropertyList(const Ref<NSObject>& list,
                                                              Ref<NSError>* error) {
  try {
    return writeXMLPropertyList(list);
  } catch (const PropertyListFailure& failure) {
    return failWith(error, errorFor(failure));
  }
}

Ref<NSObject> NSPropertyListSerialization::propertyListFromData(const Ref<NSData>& data,
                                                                NSPropertyListMutabilityOptions mutability,
                                                                Ref<NSError>* error) {
  try {
    // Nil data skips the binary test, which needs an object to look at, and is left to the XML
    // reader to refuse.
    if (data && isBinaryPropertyList(*data)) return readBinaryPropertyList(*data, mutability);
    return readXMLPropertyList(data, mutability);
  } catch (const PropertyListFailure& failure) {
    return failWith(error, errorFor(failure));
  }
}

Ref<NSDictionary> dictionaryWithContentsOfFile(const Ref<NSString>& path) {
  const Ref<NSData> data = NSData::dataWithContentsOfFile(path);
  return data ? cast<NSDictionary>(NSPropertyListSerialization::propertyListFromData(data)) : nullptr;
}

bool writeToFile(const Ref<NSDictionary>& dictionary, const Ref<NSString>& path, bool atomically) {
  // The whole list is serialised before the file is touched, so a failure returns false with the
  // file unchanged.
  const Ref<NSData> data = NSPropertyListSerialization::dataFromPropertyList(dictionary);
  return data && data->writeToFile(path, atomically);
}

}  // namespace zv
