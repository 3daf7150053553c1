#include "ZVFoundation/Platform/Values/CFDictionary.h"

#include <algorithm>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

const void* retainItem(const auto& callBacks, const void* item) {
  return callBacks.retain ? callBacks.retain(nullptr, item) : item;
}

void releaseItem(const auto& callBacks, const void* item) {
  if (callBacks.release) callBacks.release(nullptr, item);
}

bool areEqualItems(const auto& callBacks, const void* first, const void* second) {
  return first == second || (callBacks.equal && callBacks.equal(first, second));
}

Ref<NSString> describeItem(const auto& callBacks, const void* item) {
  auto text = Ref<NSString>::adopt(callBacks.copyDescription ? callBacks.copyDescription(item) : nullptr);
  return text ? text : NSString::stringWithFormat("<%p>", item);
}

}  // namespace

std::size_t CFDictionary::KeyRules::operator()(const void* key) const {
  return callBacks->hash ? callBacks->hash(key) : std::hash<const void*>()(key);
}

bool CFDictionary::KeyRules::operator()(const void* first, const void* second) const {
  return areEqualItems(*callBacks, first, second);
}

CFDictionary::CFDictionary(const CFDictionaryKeyCallBacks& keyCallBacks,
                           const CFDictionaryValueCallBacks& valueCallBacks)
    : _keyCallBacks(keyCallBacks),
      _valueCallBacks(valueCallBacks),
      _entries(0, KeyRules{&_keyCallBacks}, KeyRules{&_keyCallBacks}) {}

CFDictionary::~CFDictionary() {
  for (const auto& [key, value] : _entries) {
    releaseItem(_keyCallBacks, key);
    releaseItem(_valueCallBacks, value);
  }
}

const void* CFDictionary::value(const void* key) const {
  const auto entry = _entries.find(key);
  return entry == _entries.end() ? nullptr : entry->second;
}

void CFDictionary::setValue(const void* key, const void* value) {
  const void* retained = retainItem(_valueCallBacks, value);
  if (const auto entry = _entries.find(key); entry != _entries.end()) {
    releaseItem(_valueCallBacks, std::exchange(entry->second, retained));
  } else {
    _entries.emplace(retainItem(_keyCallBacks, key), retained);
  }
}

void CFDictionary::removeValue(const void* key) {
  // The entry leaves first: a release may run a destructor that uses the dictionary.
  const auto entry = _entries.extract(key);
  if (!entry) return;
  releaseItem(_keyCallBacks, entry.key());
  releaseItem(_valueCallBacks, entry.mapped());
}

bool CFDictionary::isEqual(const Ref<NSObject>& other) const {
  const auto theirs = cast<CFDictionary>(other);
  if (!theirs || theirs->count() != count()) return false;
  // Pointers that other callbacks interpret may be of any type, so ours must never see them.
  if (theirs->_keyCallBacks.equal != _keyCallBacks.equal ||
      theirs->_keyCallBacks.hash != _keyCallBacks.hash ||
      theirs->_valueCallBacks.equal != _valueCallBacks.equal) {
    return false;
  }
  return std::ranges::all_of(_entries, [&](const auto& entry) {
    const auto match = theirs->_entries.find(entry.first);
    return match != theirs->_entries.end() && areEqualItems(_valueCallBacks, entry.second, match->second);
  });
}

Ref<NSString> CFDictionary::description() const {
  auto text = make<NSMutableString>(u"{\n");
  for (const auto& [key, value] : _entries) {
    text->appendFormat("    %@ = %@;\n", describeItem(_keyCallBacks, key),
                       describeItem(_valueCallBacks, value));
  }
  text->appendCharacters(u"}");
  return text;
}

Ref<CFDictionary> CFDictionaryCreateMutable(const CFDictionaryKeyCallBacks* keyCallBacks,
                                            const CFDictionaryValueCallBacks* valueCallBacks) {
  return make<CFDictionary>(keyCallBacks ? *keyCallBacks : CFDictionaryKeyCallBacks{},
                            valueCallBacks ? *valueCallBacks : CFDictionaryValueCallBacks{});
}

}  // namespace zv
