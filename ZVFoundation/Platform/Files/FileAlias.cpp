/*
 * Makes and reads alias records, which are a fixed mark followed by a path. The URL and path
 * factories both end in aliasWithData, so its checks hold for every record, and path() can cut off
 * the mark without looking.
 */
#include "ZVFoundation/Platform/Files/FileAlias.h"

#include <filesystem>

#include "ZVFoundation/Platform/Files/NSFileManager.h"

namespace zv {
namespace {

/// A record is this mark, then the item's absolute path with its links resolved.
constexpr std::string_view kMark = "ZVAlias1";

}  // namespace

Ref<FileAlias> FileAlias::aliasWithPath(const Ref<NSString>& path) {
  if (!path) return nullptr;
  std::error_code error;
  // Fails when the item does not exist. A link /a to /b is recorded as "ZVAlias1/b".
  const auto resolved = std::filesystem::canonical(path->fileSystemRepresentation(), error);
  return error ? nullptr : aliasWithData(NSData::dataWithBytes(std::string(kMark) + resolved.native()));
}

Ref<FileAlias> FileAlias::aliasWithURL(const Ref<NSURL>& url) {
  return url && url->isFileURL() ? aliasWithPath(url->path()) : nullptr;
}

Ref<FileAlias> FileAlias::aliasWithData(const Ref<NSData>& data) {
  if (!data || !data->view().starts_with(kMark)) return nullptr;
  const std::string_view path = data->view().substr(kMark.size());
  // A zero byte would cut the path short in C calls, which would then reach another item.
  if (!path.starts_with('/') || path.find('\0') != std::string_view::npos) return nullptr;
  return Ref<FileAlias>::adopt(new FileAlias(data->copy()));
}

Ref<NSString> FileAlias::path() const {
  const auto recorded = NSString::stringWithFileSystemBytes(_data->view().substr(kMark.size()));
  return NSFileManager::defaultManager().fileExistsAtPath(recorded) ? recorded : nullptr;
}

bool FileAlias::isEqual(const Ref<NSObject>& other) const {
  const auto alias = cast<FileAlias>(other);
  return alias && _data->isEqual(alias->_data);
}

}  // namespace zv
