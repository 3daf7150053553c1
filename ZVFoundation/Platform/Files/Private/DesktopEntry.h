#pragma once

#include <glib.h>

#include <string>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// The keys of a desktop entry, the form of both login items and alias files.
class DesktopEntry {
 public:
  DesktopEntry() = default;
  /// A file that cannot be read to its end gives an entry without keys.
  explicit DesktopEntry(const Ref<NSString>& path);

  /// Empty when the key is absent.
  std::string get(const char* key) const;
  /// The file that the key names by a `file:` URL; nil when it holds anything else.
  Ref<NSString> pathForKey(const char* key) const;
  void set(const char* key, const std::string& value);

  /// Replaces the file atomically, and makes the folders that lead to it.
  bool writeToFile(const Ref<NSString>& path) const;

 private:
  CHandle<GKeyFile, g_key_file_unref> _keys{g_key_file_new()};
};

}  // namespace zv
