#include "ZVFoundation/Platform/Values/NSKeyValueCoding.h"

#include "ZVFoundation/Platform/Values/NSDictionary.h"

namespace zv {

Ref<NSObject> valueForKey(const Ref<NSObject>& object, const Ref<NSString>& key) {
  if (!object) return nullptr;
  if (const auto record = cast<NSKeyValueCoding>(object)) return record->valueForKey(key);
  if (const auto dictionary = cast<NSDictionary>(object)) return dictionary->objectForKey(key);
  NSException::raise(NSUndefinedKeyException, "%@ has no value for the key %@", object->className(), key);
}

}  // namespace zv
