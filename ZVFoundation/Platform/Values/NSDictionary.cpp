/*
 * Maps keys to objects in a table that never holds a nil key or value, so a nil from a lookup
 * means that the key is absent. Additions go through store(), while copies take the whole table at
 * once, since its keys were already copied on the way in. Results that must not depend on the
 * table's order are made so here.
 */
#include "ZVFoundation/Platform/Values/NSDictionary.h"

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

NSDictionary::NSDictionary(Entries entries) {
  for (const auto& [key, object] : entries) store(key, object);
}

void NSDictionary::store(const Ref<NSObject>& key, Ref<NSObject> object) {
  checkNotNil(key, "key");
  checkNotNil(object, "value");
  ++_mutations;
  // The key is copied so that changing a mutable original later cannot alter the hash it is filed
  // under. When an equal key is present, that key stays and only its value is replaced.
  _entries.insert_or_assign(key->copyObject(), std::move(object));
}

Ref<NSObject> NSDictionary::objectForKey(const Ref<NSObject>& key) const {
  const auto entry = _entries.find(key);
  return entry == _entries.end() ? nullptr : entry->second;
}

Ref<NSArray> NSDictionary::allKeys() const {
  NSArray::Storage keys;
  for (const auto& entry : _entries) keys.push_back(entry.first);
  return make<NSArray>(std::move(keys));
}

Ref<NSArray> NSDictionary::allValues() const {
  NSArray::Storage values;
  for (const auto& entry : _entries) values.push_back(entry.second);
  return make<NSArray>(std::move(values));
}

template <class Kind>
Ref<Kind> NSDictionary::copyAs() const {
  auto duplicate = make<Kind>();
  duplicate->_entries = _entries;
  return duplicate;
}

Ref<NSDictionary> NSDictionary::copy() const { return cast<NSDictionary>(copyObject()); }

Ref<NSMutableDictionary> NSDictionary::mutableCopy() const { return copyAs<NSMutableDictionary>(); }

bool NSDictionary::isEqual(const Ref<NSObject>& other) const {
  const auto dictionary = cast<NSDictionary>(other);
  // With equal counts, finding every entry of one in the other is enough; no second pass the other
  // way is needed.
  return dictionary && dictionary->count() == count() &&
         std::all_of(_entries.begin(), _entries.end(), [&](const auto& entry) {
           return equalObjects(entry.second, dictionary->objectForKey(entry.first));
         });
}

NSUInteger NSDictionary::hash() const {
  NSUInteger combined = count();
  // Adding makes the order of entries irrelevant, and the exclusive or ties each key to its value:
  // keys 6 and 4 with values 3 and 1 add 5 and 5, but with the values swapped 7 and 7.
  for (const auto& [key, object] : _entries) combined += key->hash() ^ object->hash();
  return combined;
}

Ref<NSString> NSDictionary::description() const {
  NSMutableArray lines;
  for (const auto& [key, object] : _entries) {
    lines.addObject(NSString::stringWithFormat("%@ = %@", key, object));
  }
  // Sorted so that the text does not follow the table's order.
  lines.sortUsingComparator([](const auto& left, const auto& right) { return left->compare(right); });
  return NSString::stringWithFormat("{%@}", lines.componentsJoinedByString("; "));
}

Ref<NSObject> NSDictionary::copyObject() const { return this; }

Ref<NSObject> NSDictionary::mutableCopyObject() const { return mutableCopy(); }

void NSMutableDictionary::removeObjectForKey(const Ref<NSObject>& key) {
  ++_mutations;
  _entries.extract(key);  // Frees the entry only after the table is in order again.
}

Ref<NSObject> NSMutableDictionary::copyObject() const { return copyAs<NSDictionary>(); }

}  // namespace zv
