#pragma once

#include <mutex>
#include <typeinfo>

#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// A folder of resources. Any thread may read it.
///
///     Info.plist                  what the bundle is
///     Resources/Table.strings     resources for every language
///     Resources/de/Table.strings  resources for one language
///     Frameworks/                 further bundles
///
/// The bundle of the program `planner` or the library `libPlanner.so` is the folder
/// `planner.bundle` or `Planner.bundle` beside it, or else the folder that the file is in.
class ZV_EXPORT NSBundle : public NSObject {
 public:
  /// Nil unless `path` is a folder with an Info property list.
  static Ref<NSBundle> bundleWithPath(const Ref<NSString>& path);
  /// The program's bundle; nil when it has no Info property list.
  static Ref<NSBundle> mainBundle();
  /// The bundle of the program or library that defines a class; never nil, but it may be empty.
  static Ref<NSBundle> bundleForClass(const std::type_info& type);

  const Ref<NSString>& bundlePath() const { return _path; }
  Ref<NSString> privateFrameworksPath() const;
  const Ref<NSDictionary>& infoDictionary() const { return _info; }
  /// The Info value, or its translation in the strings table "InfoPlist"; nil when there is none.
  Ref<NSObject> objectForInfoDictionaryKey(const Ref<NSString>& key) const;
  Ref<NSString> bundleIdentifier() const;

  /// The resource in the user's language, else the general one; nil when there is neither. The
  /// type is the file's extension, and may be nil.
  Ref<NSString> pathForResource(const Ref<NSString>& name, const Ref<NSString>& type) const;

  /// The text under `key` in a strings table; else `value`, or `key` when that is nil or empty.
  Ref<NSString> localizedStringForKey(const Ref<NSString>& key, const Ref<NSString>& value,
                                      const Ref<NSString>& table) const;

 private:
  NSBundle(Ref<NSString> path, Ref<NSDictionary> info) : _path(std::move(path)), _info(std::move(info)) {}

  static Ref<NSBundle> bundleForImage(const Ref<NSString>& image);
  Ref<NSString> translation(const Ref<NSString>& key, const Ref<NSString>& table) const;

  Ref<NSString> _path;
  Ref<NSDictionary> _info;
  mutable std::mutex _mutex;
  mutable NSMutableDictionary _tablesByPath;
};

}  // namespace zv
