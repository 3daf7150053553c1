#pragma once

#include <unordered_map>

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

/// There is only the default allocator; callbacks are given null.
using CFAllocatorRef = const void*;

/// How a `CFDictionary` treats its values. Any callback may be null: the pointer is then not
/// retained, not released, described by its address and compared by identity. None may throw.
struct CFDictionaryValueCallBacks {
  NSInteger version;
  /// Gives the pointer to be stored.
  const void* (*retain)(CFAllocatorRef allocator, const void* item);
  void (*release)(CFAllocatorRef allocator, const void* item);
  /// Gives the caller one share of a string (see `Ref::adopt`), or null.
  NSString* (*copyDescription)(const void* item);
  bool (*equal)(const void* first, const void* second);
};

/// The same for keys. Without `hash`, the address is the hash.
struct CFDictionaryKeyCallBacks {
  NSInteger version;
  const void* (*retain)(CFAllocatorRef allocator, const void* item);
  void (*release)(CFAllocatorRef allocator, const void* item);
  NSString* (*copyDescription)(const void* item);
  bool (*equal)(const void* first, const void* second);
  NSUInteger (*hash)(const void* item);
};

/// A mutable dictionary of untyped pointers, which two tables of callbacks give their meaning.
/// Unlike `NSDictionary`, it does not copy its keys.
class ZV_EXPORT CFDictionary : public NSObject {
 public:
  CFDictionary(const CFDictionaryKeyCallBacks& keyCallBacks,
               const CFDictionaryValueCallBacks& valueCallBacks);
  ~CFDictionary() override;

  NSUInteger count() const { return _entries.size(); }
  /// Null when there is no such key.
  const void* value(const void* key) const;
  /// A key that is present already stays; only its value is replaced.
  void setValue(const void* key, const void* value);
  void removeValue(const void* key);

  /// True for a dictionary in which the same keys lead to equal values.
  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override { return count(); }
  Ref<NSString> description() const override;

 private:
  /// Serves the table both as its hash and as its equality.
  struct KeyRules {
    std::size_t operator()(const void* key) const;
    bool operator()(const void* first, const void* second) const;

    const CFDictionaryKeyCallBacks* callBacks;
  };

  const CFDictionaryKeyCallBacks _keyCallBacks;
  const CFDictionaryValueCallBacks _valueCallBacks;
  std::unordered_map<const void*, const void*, KeyRules, KeyRules> _entries;
};

/// The tables are copied. A null table is one without callbacks.
ZV_EXPORT Ref<CFDictionary> CFDictionaryCreateMutable(const CFDictionaryKeyCallBacks* keyCallBacks,
                                                      const CFDictionaryValueCallBacks* valueCallBacks);

}  // namespace zv
