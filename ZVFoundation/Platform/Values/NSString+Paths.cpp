#include <filesystem>

#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;

/// The root keeps its one slash.
std::u16string_view withoutTrailingSlashes(std::u16string_view path) {
  while (path.size() > 1 && path.back() == u'/') path.remove_suffix(1);
  return path;
}

/// The index of the dot before the extension, in a path without trailing slashes.
std::size_t extensionDot(std::u16string_view path) {
  const std::size_t dot = path.find_last_of(u"./");
  const bool isExtension = dot != npos && dot > 0 && path[dot] == u'.' && path[dot - 1] != u'/';
  return isExtension && dot + 1 < path.size() ? dot : npos;
}

/// Appends `component`, leaving single slashes between names and none at the end.
void appendComponent(std::u16string& path, std::u16string_view component) {
  if (!path.empty() && path.back() != u'/') path += u'/';
  for (const char16_t unit : component) {
    if (unit != u'/' || path.empty() || path.back() != u'/') path += unit;
  }
  path.resize(withoutTrailingSlashes(path).size());
}

}  // namespace

Ref<NSString> NSString::stringWithFileSystemBytes(std::string_view bytes) {
  return make<NSString>(decodeFileName(bytes));
}

std::string NSString::fileSystemRepresentation() const {
  return _units.find(u'\0') == npos ? encodeFileName(_units).value_or("") : std::string();
}

Ref<NSString> NSString::pathWithComponents(const Ref<NSArray>& components) {
  std::u16string path;
  for (const auto& component : components) appendComponent(path, cast<NSString>(component)->characters());
  return make<NSString>(std::move(path));
}

Ref<NSArray> NSString::pathComponents() const {
  NSArray::Storage components;
  if (isAbsolutePath()) components.emplace_back(u"/");
  for (const auto& name : componentsSeparatedByString(u"/")) {
    if (name != u"") components.push_back(name);
  }
  if (_units.ends_with(u'/') && withoutTrailingSlashes(_units) != u"/") components.emplace_back(u"/");
  return make<NSArray>(std::move(components));
}

Ref<NSString> NSString::lastPathComponent() const {
  const std::u16string_view path = withoutTrailingSlashes(_units);
  const std::size_t slash = path.rfind(u'/');
  return slash == npos || path == u"/" ? path : path.substr(slash + 1);
}

Ref<NSString> NSString::pathExtension() const {
  const std::u16string_view path = withoutTrailingSlashes(_units);
  const std::size_t dot = extensionDot(path);
  return dot == npos ? u"" : path.substr(dot + 1);
}

Ref<NSString> NSString::stringByAppendingPathComponent(const Ref<NSString>& component) const {
  std::u16string path;
  appendComponent(path, _units);
  appendComponent(path, component->characters());
  return make<NSString>(std::move(path));
}

Ref<NSString> NSString::stringByAppendingPathExtension(const Ref<NSString>& extension) const {
  return make<NSString>(std::u16string(withoutTrailingSlashes(_units)) + u'.' + extension->_units);
}

Ref<NSString> NSString::stringByDeletingLastPathComponent() const {
  const std::u16string_view path = withoutTrailingSlashes(_units);
  const std::size_t slash = path.rfind(u'/');
  return slash == npos ? u"" : withoutTrailingSlashes(path.substr(0, slash + 1));
}

Ref<NSString> NSString::stringByDeletingPathExtension() const {
  const std::u16string_view path = withoutTrailingSlashes(_units);
  return path.substr(0, extensionDot(path));
}

Ref<NSString> NSString::stringByExpandingTildeInPath() const {
  if (!_units.starts_with(u'~')) return copy();
  const std::size_t nameEnd = std::min(_units.find(u'/'), _units.size());
  const Ref<NSString> home =
      nameEnd == 1 ? NSHomeDirectory() : NSHomeDirectoryForUser(characters().substr(1, nameEnd - 1));
  return home ? home->stringByAppendingPathComponent(characters().substr(nameEnd)) : copy();
}

Ref<NSString> NSString::stringByResolvingSymlinksInPath() const {
  Ref<NSString> expanded = stringByExpandingTildeInPath();
  std::error_code failure;
  const auto resolved = std::filesystem::weakly_canonical(expanded->fileSystemRepresentation(), failure);
  if (failure || resolved.empty()) return expanded;
  return withoutTrailingSlashes(decodeFileName(resolved.native()));
}

}  // namespace zv
