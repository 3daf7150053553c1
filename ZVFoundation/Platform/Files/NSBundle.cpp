/*
 * Finds the folder of resources that belongs to a program or library, and reads its Info list,
 * files and translated texts. A lookup by class or for the program first gets the path of an
 * image, which `bundleForImage` turns into a bundle and remembers for good. Translations go
 * through `pathForResource`, which picks the language, and then through a cache of tables that
 * each bundle guards with its own mutex.
 */
#include "ZVFoundation/Platform/Files/NSBundle.h"

#include <dlfcn.h>
#include <link.h>

#include "ZVFoundation/Platform/Files/NSFileManager.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Platform/Formats/Private/StringsTable.h"
#include "ZVFoundation/Platform/Machine/Private/UserLocale.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"

namespace zv {
namespace {

Ref<NSDictionary> infoOfBundleAt(const Ref<NSString>& path) {
  return dictionaryWithContentsOfFile(path->stringByAppendingPathComponent("Info.plist"));
}

Ref<NSString> programPath() {
  Ref<NSString> path = NSFileManager::defaultManager().destinationOfSymbolicLinkAtPath("/proc/self/exe");
  return path ? path : "/";
}

/// The file of the program or library in which `address` lies.
Ref<NSString> imageContaining(const void* address) {
  Dl_info symbol{};
  link_map* image = nullptr;
  // The program itself has an empty name in the link map, so it takes the same way out as an
  // address in no image.
  if (!dladdr1(address, &symbol, reinterpret_cast<void**>(&image), RTLD_DL_LINKMAP) || !*image->l_name) {
    return programPath();
  }
  return NSString::stringWithFileSystemBytes(image->l_name);
}

/// "libPlanner.so.2" is "Planner"; a program's name stays as it is.
Ref<NSString> nameOfImage(const Ref<NSString>& image) {
  Ref<NSString> file = image->lastPathComponent();
  constexpr std::u16string_view kPrefix = u"lib";
  // In "libPlanner.so.2" the suffix is found at 10, so 10 - 3 = 7 characters are kept. After the
  // prefix it cannot start before 3, so the length never wraps.
  const std::size_t suffix = file->characters().rfind(u".so");
  if (!file->characters().starts_with(kPrefix) || suffix == std::u16string_view::npos) return file;
  return file->characters().substr(kPrefix.size(), suffix - kPrefix.size());
}

}  // namespace

Ref<NSBundle> NSBundle::bundleWithPath(const Ref<NSString>& path) {
  Ref<NSDictionary> info = path && path->length() > 0 ? infoOfBundleAt(path) : nullptr;
  return info ? Ref<NSBundle>::adopt(new NSBundle(path->copy(), std::move(info))) : nullptr;
}

Ref<NSBundle> NSBundle::bundleForImage(const Ref<NSString>& image) {
  static std::mutex mutex;
  static Immortal<NSMutableDictionary> bundlesByImage;
  // Held until the new bundle is stored, so that threads asking for one image at once share one
  // bundle and its tables.
  const std::lock_guard lock(mutex);
  if (auto known = bundlesByImage->objectForKey<NSBundle>(image)) return known;

  // The bundle is sought beside the real file: a link /usr/bin/planner to /opt/planner/planner
  // leads to /opt/planner/planner.bundle.
  const Ref<NSString> file = image->stringByResolvingSymlinksInPath();
  const Ref<NSString> folder = file->stringByDeletingLastPathComponent();
  Ref<NSBundle> bundle = bundleWithPath(
      folder->stringByAppendingPathComponent(nameOfImage(file))->stringByAppendingPathExtension("bundle"));
  if (!bundle) bundle = bundleWithPath(folder);
  if (!bundle) bundle = Ref<NSBundle>::adopt(new NSBundle(folder, NSDictionary::dictionary()));
  bundlesByImage->setObject(bundle, image);
  return bundle;
}

Ref<NSBundle> NSBundle::mainBundle() {
  static Immortal<Ref<NSBundle>> bundle(bundleForImage(programPath()));
  // `bundleForImage` gives an empty Info list to a folder that has none; a list that is there but
  // empty counts as nil too.
  return (*bundle)->_info->count() > 0 ? *bundle : nullptr;
}

Ref<NSBundle> NSBundle::bundleForClass(const std::type_info& type) {
  // The linker may copy a library's type record into the program, but leaves its name in place.
  return bundleForImage(imageContaining(type.name()));
}

Ref<NSString> NSBundle::privateFrameworksPath() const {
  return _path->stringByAppendingPathComponent("Frameworks");
}

Ref<NSObject> NSBundle::objectForInfoDictionaryKey(const Ref<NSString>& key) const {
  if (Ref<NSString> translated = translation(key, "InfoPlist")) return translated;
  return _info->objectForKey(key);
}

Ref<NSString> NSBundle::bundleIdentifier() const {
  return _info->objectForKey<NSString>("CFBundleIdentifier");
}

Ref<NSString> NSBundle::pathForResource(const Ref<NSString>& name, const Ref<NSString>& type) const {
  if (!name) return nullptr;
  const Ref<NSString> file = type && type->length() > 0 ? name->stringByAppendingPathExtension(type) : name;
  std::vector<std::string> folders = preferredLanguages();
  // The folder without a language comes last: for "de" and "en", Resources/de, Resources/en and
  // then Resources itself are tried.
  folders.emplace_back();
  for (const std::string& folder : folders) {
    auto path = NSString::pathWithComponents(NSArray::array({_path, "Resources", folder, file}));
    if (NSFileManager::defaultManager().fileExistsAtPath(path)) return path;
  }
  return nullptr;
}

Ref<NSString> NSBundle::translation(const Ref<NSString>& key, const Ref<NSString>& table) const {
  // Only the first table found is asked: a key that the German one lacks is not looked up in the
  // general one.
  const Ref<NSString> path = pathForResource(table, "strings");
  if (!path) return nullptr;
  const std::lock_guard lock(_mutex);
  // Read once for each path, so a table that changes on disk later is not seen.
  if (!_tablesByPath.objectForKey(path)) {
    _tablesByPath.setObject(readStringsTable(NSData::dataWithContentsOfFile(path)), path);
  }
  return _tablesByPath.objectForKey<NSDictionary>(path)->objectForKey<NSString>(key);
}

Ref<NSString> NSBundle::localizedStringForKey(const Ref<NSString>& key, const Ref<NSString>& value,
                                              const Ref<NSString>& table) const {
  if (Ref<NSString> translated = translation(key, table ? table : "Localizable")) return translated;
  return value && value->length() > 0 ? value : key;
}

}  // namespace zv
