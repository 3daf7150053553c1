#include "ZVFoundation/Platform/Files/Private/DesktopEntry.h"

#include "ZVFoundation/Platform/Files/NSFileManager.h"
#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {

DesktopEntry::DesktopEntry(const Ref<NSString>& path) {
  const std::string file = path->fileSystemRepresentation();
  if (!g_key_file_load_from_file(_keys.get(), file.c_str(), G_KEY_FILE_NONE, nullptr)) {
    _keys.reset(g_key_file_new());  // GLib keeps the keys that came before the fault.
  }
}

std::string DesktopEntry::get(const char* key) const {
  const CHandle<char, g_free> value(
      g_key_file_get_string(_keys.get(), G_KEY_FILE_DESKTOP_GROUP, key, nullptr));
  return value ? value.get() : "";
}

Ref<NSString> DesktopEntry::pathForKey(const char* key) const {
  const CHandle<char, g_free> path(g_filename_from_uri(get(key).c_str(), nullptr, nullptr));
  return path ? NSString::stringWithFileSystemBytes(path.get()) : nullptr;
}

void DesktopEntry::set(const char* key, const std::string& value) {
  g_key_file_set_string(_keys.get(), G_KEY_FILE_DESKTOP_GROUP, key, value.c_str());
}

bool DesktopEntry::writeToFile(const Ref<NSString>& path) const {
  const CHandle<char, g_free> text(g_key_file_to_data(_keys.get(), nullptr, nullptr));
  const Ref<NSString> folder = path->stringByDeletingLastPathComponent();
  return NSFileManager::defaultManager().createDirectoryAtPath(folder, true) &&
         NSData::dataWithBytes(text.get())->writeToFile(path, true);
}

}  // namespace zv
