#include <plist/plist.h>

#include <cstdlib>

#include "ZVFoundation/Platform/Formats/Private/BinaryPropertyListCheck.h"
#include "ZVFoundation/Platform/Formats/Private/PropertyListForms.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"

namespace zv {
namespace {

template <class T>
T valueOf(plist_t node, void (*getter)(plist_t, T*)) {
  T value{};
  getter(node, &value);
  return value;
}

std::string_view bytesOf(plist_t node, const char* (*getter)(plist_t, uint64_t*)) {
  uint64_t length = 0;
  const char* bytes = getter(node, &length);
  return bytes ? std::string_view(bytes, length) : std::string_view();
}

/// libplist's accessors are too narrow for some values, which its XML form spells in full.
Ref<NSObject> readThroughXML(plist_t node) {
  char* text = nullptr;
  uint32_t length = 0;
  plist_to_xml(node, &text, &length);
  return readXMLPropertyList(NSData::dataWithBytesNoCopy(text, length), NSPropertyListImmutable);
}

Ref<NSObject> readInteger(plist_t node) {
  const uint64_t bits = valueOf(node, plist_get_uint_val);
  if (bits > INT64_MAX) return readThroughXML(node);  // Negative, or very large.
  return NSNumber::numberWithUnsignedInteger(bits);
}

Ref<NSObject> readDate(plist_t node) {
  int32_t seconds = 0;
  int32_t microseconds = 0;
  plist_get_date_val(node, &seconds, &microseconds);
  if (seconds == INT32_MIN || seconds == INT32_MAX) return readThroughXML(node);
  const double fraction = microseconds / 1e6;
  return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds < 0 ? seconds - fraction
                                                                    : seconds + fraction);
}

Ref<NSObject> read(plist_t node, NSPropertyListMutabilityOptions mutability);

Ref<NSObject> readArray(plist_t node, NSPropertyListMutabilityOptions mutability) {
  auto array = NSMutableArray::array();
  const CHandle<void, std::free> position(valueOf(node, plist_array_new_iter));
  while (true) {
    plist_t item = nullptr;
    plist_array_next_item(node, position.get(), &item);
    if (!item) return finishContainer(array, mutability);
    array->addObject(read(item, mutability));
  }
}

Ref<NSObject> readDictionary(plist_t node, NSPropertyListMutabilityOptions mutability) {
  auto dictionary = NSMutableDictionary::dictionary();
  const CHandle<void, std::free> position(valueOf(node, plist_dict_new_iter));
  while (true) {
    char* name = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, position.get(), &name, &item);
    const CHandle<char, std::free> key(name);
    if (!item || !key) return finishContainer(dictionary, mutability);
    dictionary->setObject(read(item, mutability), key.get());
  }
}

Ref<NSObject> read(plist_t node, NSPropertyListMutabilityOptions mutability) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
      return NSNumber::numberWithBool(valueOf(node, plist_get_bool_val) != 0);
    case PLIST_UINT:
      return readInteger(node);
    case PLIST_REAL:
      return NSNumber::numberWithDouble(valueOf(node, plist_get_real_val));
    case PLIST_STRING:
      return bytesOf(node, plist_get_string_ptr);
    case PLIST_DATA:
      return NSData::dataWithBytes(bytesOf(node, plist_get_data_ptr));
    case PLIST_DATE:
      return readDate(node);
    case PLIST_ARRAY:
      return readArray(node, mutability);
    case PLIST_DICT:
      return readDictionary(node, mutability);
    default:
      throw PropertyListFailure("The binary property list is damaged.");
  }
}

}  // namespace

bool isBinaryPropertyList(const NSData& data) { return data.view().starts_with("bplist00"); }

Ref<NSObject> readBinaryPropertyList(const NSData& data, NSPropertyListMutabilityOptions mutability) {
  const std::string_view bytes = data.view();
  checkBinaryPropertyList(bytes);
  plist_t root = nullptr;
  plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  const CHandle<void, plist_free> tree(root);
  return read(tree.get(), mutability);
}

}  // namespace zv
