#pragma once

#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// A long list of dictionaries that stays out of memory: each is a property-list file in a folder of
/// the temporary directory. The folder belongs to the array, which empties it when it is made and
/// removes it when it is freed; two arrays of one name therefore spoil each other.
class ZV_EXPORT ZVPersistentArray : public NSObject {
 public:
  /// When the folder cannot be prepared, or the name does not lead strictly inside the temporary
  /// directory, nothing is removed and the array takes no items.
  explicit ZVPersistentArray(const Ref<NSString>& arrayName);
  ~ZVPersistentArray() override;

  NSInteger count() const { return _numberOfItems; }
  /// False, with the array as it was, for nil and when the dictionary cannot be written.
  bool addDictionary(const Ref<NSDictionary>& dictionary);
  /// Nil when there is no such item.
  Ref<NSDictionary> dictionaryAtIndex(NSInteger index) const;

  /// The temporary directory joined with the name; nil when either is missing.
  Ref<NSString> basePath(const Ref<NSString>& arrayName) const;

 private:
  Ref<NSString> pathOfItem(NSInteger index) const;

  Ref<NSString> _baseDirectoryPath;
  NSInteger _numberOfItems = 0;
};

}  // namespace zv
