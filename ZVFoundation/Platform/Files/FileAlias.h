#pragma once

#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// A record of where a file or folder is, which can be stored as data. It does not follow an item
/// that moves. Records are equal when their data are, so they serve as keys and set members. Immutable.
class ZV_EXPORT FileAlias final : public NSObject {
 public:
  /// Nil when nothing is there. Every path that leads to the same place gives an equal record.
  static Ref<FileAlias> aliasWithPath(const Ref<NSString>& path);
  static Ref<FileAlias> aliasWithURL(const Ref<NSURL>& url);
  /// Nil for anything but the `data` of a record.
  static Ref<FileAlias> aliasWithData(const Ref<NSData>& data);

  const Ref<NSData>& data() const { return _data; }
  /// Nil once the item has gone.
  Ref<NSString> path() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override { return _data->hash(); }

 private:
  explicit FileAlias(Ref<NSData> data) : _data(std::move(data)) {}

  Ref<NSData> _data;
};

}  // namespace zv
