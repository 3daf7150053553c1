#include "ZVFoundation/Platform/Files/Private/LoginItems.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "ZVFoundation/Platform/Files/NSBundle.h"
#include "ZVFoundation/Platform/Files/NSFileManager.h"
#include "ZVFoundation/Platform/Files/Private/DesktopEntry.h"
#include "ZVFoundation/Platform/Files/Private/ExecKey.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Machine/NSProcessInfo.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"

namespace zv {
namespace {

constexpr const char* kURLKey = "X-ZVFoundation-URL";
constexpr const char* kPositionKey = "X-ZVFoundation-Position";
/// Not the standard key "Hidden", which switches an entry off.
constexpr const char* kHideKey = "X-ZVFoundation-Hide";
constexpr const char* kEnabledKey = "X-GNOME-Autostart-enabled";

Ref<NSString> userFolder() { return userConfigDirectory()->stringByAppendingPathComponent("autostart"); }

/// The most important comes first.
std::vector<Ref<NSString>> systemFolders() {
  Ref<NSString> bases = NSProcessInfo::processInfo().environmentVariable("XDG_CONFIG_DIRS");
  if (!bases) bases = "/etc/xdg";
  std::vector<Ref<NSString>> folders;
  for (const auto& each : bases->componentsSeparatedByString(":")) {
    const auto base = cast<NSString>(each);
    if (base->isAbsolutePath()) folders.push_back(base->stringByAppendingPathComponent("autostart"));
  }
  return folders;
}

bool isSwitchedOn(const DesktopEntry& entry) {
  return entry.get(G_KEY_FILE_DESKTOP_KEY_TYPE) == G_KEY_FILE_DESKTOP_TYPE_APPLICATION &&
         entry.get(G_KEY_FILE_DESKTOP_KEY_HIDDEN) != "true" && entry.get(kEnabledKey) != "false";
}

Ref<NSString> pathOpenedBy(const DesktopEntry& entry) {
  if (Ref<NSString> recorded = entry.pathForKey(kURLKey)) return recorded;
  const auto program = programOfExecKey(entry.get(G_KEY_FILE_DESKTOP_KEY_EXEC));
  return program ? NSString::stringWithFileSystemBytes(*program) : nullptr;
}

bool isProgram(const Ref<NSString>& path) {
  bool isDirectory = false;
  return NSFileManager::defaultManager().fileExistsAtPath(path, &isDirectory) && !isDirectory &&
         access(path->fileSystemRepresentation().c_str(), X_OK) == 0;
}

Ref<NSString> programOfBundle(const Ref<NSString>& path) {
  const auto bundle = NSBundle::bundleWithPath(path);
  const auto name = bundle ? bundle->infoDictionary()->objectForKey<NSString>("CFBundleExecutable") : nullptr;
  return name ? path->stringByAppendingPathComponent(name) : nullptr;
}

std::vector<std::string> commandToOpen(const Ref<NSString>& path) {
  for (const auto& candidate : {path, programOfBundle(path)}) {
    if (isProgram(candidate)) return {candidate->fileSystemRepresentation()};
  }
  return {"xdg-open", path->fileSystemRepresentation()};
}

/// An entry with the keys that every application entry must have.
DesktopEntry entryToOpen(const Ref<NSString>& path) {
  std::string name = path->lastPathComponent()->UTF8String();
  std::ranges::replace_if(name, [](char byte) { return g_ascii_iscntrl(byte); }, ' ');

  DesktopEntry entry;
  entry.set(G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
  entry.set(G_KEY_FILE_DESKTOP_KEY_NAME, name);
  entry.set(G_KEY_FILE_DESKTOP_KEY_EXEC, execKeyForCommand(commandToOpen(path)));
  return entry;
}

/// One name for each path, which no other program's entry has.
Ref<NSString> fileNameForPath(const Ref<NSString>& path) {
  const CHandle<char, g_free> digest(
      g_compute_checksum_for_string(G_CHECKSUM_SHA256, path->fileSystemRepresentation().c_str(), -1));
  constexpr std::size_t kDigits = 16;
  return "zv-login-" + std::string(digest.get(), kDigits) + ".desktop";
}

NSInteger nextPosition() {
  const auto items = LSSharedFileListCopySnapshot();
  return items.empty() ? 1 : items.back().position + 1;
}

}  // namespace

std::vector<LSSharedFileListItem> LSSharedFileListCopySnapshot() {
  auto folders = systemFolders();
  folders.insert(folders.begin(), userFolder());

  std::vector<LSSharedFileListItem> items;
  std::set<std::u16string> seen;
  for (const auto& folder : folders) {
    for (const auto& each : NSFileManager::defaultManager().contentsOfDirectoryAtPath(folder)) {
      const auto name = cast<NSString>(each);
      if (name->pathExtension() != "desktop" || !seen.emplace(name->characters()).second) continue;
      const DesktopEntry entry(folder->stringByAppendingPathComponent(name));
      if (!isSwitchedOn(entry)) continue;
      items.push_back({name, pathOpenedBy(entry), Ref<NSString>(entry.get(kPositionKey))->intValue()});
    }
  }
  std::ranges::sort(items, {},
                    [](const auto& item) { return std::pair(item.position, item.fileName->characters()); });
  return items;
}

bool LSSharedFileListInsertItemURL(const Ref<NSURL>& url, bool isHidden) {
  const auto path = url && url->isFileURL() ? url->path() : nullptr;
  if (!NSFileManager::defaultManager().fileExistsAtPath(path)) return false;

  DesktopEntry entry = entryToOpen(path);
  entry.set(kURLKey, url->absoluteString()->UTF8String());
  entry.set(kPositionKey, std::to_string(nextPosition()));
  entry.set(kHideKey, isHidden ? "true" : "false");
  return entry.writeToFile(userFolder()->stringByAppendingPathComponent(fileNameForPath(path)));
}

Ref<NSURL> LSSharedFileListItemResolve(const LSSharedFileListItem& item) {
  bool isDirectory = false;
  if (!NSFileManager::defaultManager().fileExistsAtPath(item.path, &isDirectory)) return nullptr;
  return NSURL::fileURLWithPath(item.path, isDirectory);
}

bool LSSharedFileListItemRemove(const LSSharedFileListItem& item) {
  const auto& files = NSFileManager::defaultManager();
  const auto ownFile = userFolder()->stringByAppendingPathComponent(item.fileName);
  for (const auto& folder : systemFolders()) {
    const auto systemFile = folder->stringByAppendingPathComponent(item.fileName);
    if (!files.fileExistsAtPath(systemFile)) continue;
    DesktopEntry entry(systemFile);
    entry.set(G_KEY_FILE_DESKTOP_KEY_HIDDEN, "true");
    return entry.writeToFile(ownFile);
  }
  return files.removeItemAtPath(ownFile);
}

}  // namespace zv
