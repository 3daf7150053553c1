#pragma once

#include <unordered_map>
#include <utility>

#include "ZVFoundation/Platform/Values/NSArray.h"

namespace zv {

class NSMutableDictionary;

/// Objects by key, in no defined order. Keys are compared with `isEqual` and copied when stored.
/// Storing a nil key or value raises `NSInvalidArgumentException`; looking nil up gives nil.
///
///     auto event = NSDictionary::dictionary({{"title", "Lunch"}, {"start", NSDate::date()}});
///     for (const auto& [key, value] : event) NSLog("%@ = %@", key, value);
class ZV_EXPORT NSDictionary : public NSObject {
 public:
  using Storage = std::unordered_map<Ref<NSObject>, Ref<NSObject>, ObjectHash, ObjectEqual>;
  using Entries = std::initializer_list<std::pair<Ref<NSObject>, Ref<NSObject>>>;
  using Iterator = GuardedIterator<Storage::const_iterator>;

  NSDictionary() = default;
  explicit NSDictionary(Entries entries);

  static Ref<NSDictionary> dictionary(Entries entries = {}) { return make<NSDictionary>(entries); }

  NSUInteger count() const { return _entries.size(); }
  Ref<NSObject> objectForKey(const Ref<NSObject>& key) const;
  /// Nil also when the value is not a `Kind`.
  template <class Kind>
  Ref<Kind> objectForKey(const Ref<NSObject>& key) const {
    return cast<Kind>(objectForKey(key));
  }
  Ref<NSArray> allKeys() const;
  Ref<NSArray> allValues() const;

  Iterator begin() const { return {_entries.begin(), _mutations}; }
  Iterator end() const { return {_entries.end(), _mutations}; }

  Ref<NSDictionary> copy() const;
  Ref<NSMutableDictionary> mutableCopy() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  Ref<NSString> description() const override;
  Ref<NSObject> copyObject() const override;
  Ref<NSObject> mutableCopyObject() const override;

 private:
  friend class NSMutableDictionary;

  void store(const Ref<NSObject>& key, Ref<NSObject> object);
  template <class Kind>
  Ref<Kind> copyAs() const;

  Storage _entries;
  NSUInteger _mutations = 0;
};

class ZV_EXPORT NSMutableDictionary : public NSDictionary {
 public:
  using NSDictionary::NSDictionary;

  static Ref<NSMutableDictionary> dictionary(Entries entries = {}) {
    return make<NSMutableDictionary>(entries);
  }

  /// Note the order: the value comes first.
  void setObject(Ref<NSObject> object, const Ref<NSObject>& key) { store(key, std::move(object)); }
  void removeObjectForKey(const Ref<NSObject>& key);

  Ref<NSObject> copyObject() const override;
};

}  // namespace zv
