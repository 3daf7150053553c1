#include "ZVFoundation/Platform/Files/Preferences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Files/Private/OwnFolders.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Values/Private/PercentEscapes.h"

namespace zv {
namespace {

Ref<NSString> preferencesFolder() {
  return userConfigDirectory()->stringByAppendingPathComponent("ZVFoundation/Preferences");
}

/// Where another user could have planted a folder, nothing is written.
FileDescriptor openPreferencesFolder() {
  return openOwnFolder(userConfigDirectory(), {"ZVFoundation", "Preferences"});
}

/// Kept open, so that reading costs what reading the file alone would.
KeptOwnFolder& preferencesFolderToRead() {
  static Immortal<KeptOwnFolder> folder(userConfigDirectory(),
                                        std::vector<const char*>{"ZVFoundation", "Preferences"},
                                        "the preferences kept there are taken as none");
  return *folder;
}

/// A single file name whatever the identifier holds, and another for every identifier.
Ref<NSString> fileNameFor(const Ref<NSString>& applicationID) {
  const Ref<NSString> escaped = escapeFileNameText(applicationID->characters());
  return escaped->stringByReplacingOccurrencesOfString("/", "%2F")->stringByAppendingString(".plist");
}

/// How many names beside a preferences file may keep what it held when it was damaged:
/// "<file>.damaged", then "<file>.damaged-2" and on to this number.
constexpr int kMostCopies = 100;

Ref<NSString> nameOfCopy(const Ref<NSString>& path, int copy) {
  return copy == 1 ? NSString::stringWithFormat("%@.damaged", path)
                   : NSString::stringWithFormat("%@.damaged-%d", path, copy);
}

enum class Name { free, holdsContent, holdsOther };

/// Only a regular file of this user, no link, of the same size is read, and only until it
/// differs, so that a name costs little whatever the folder holds.
Name whatNameHolds(const Ref<NSString>& name, const NSData& content) {
  struct stat named{};
  if (lstat(name->fileSystemRepresentation().c_str(), &named) != 0) return Name::free;
  if (!S_ISREG(named.st_mode) || named.st_uid != geteuid() ||
      std::cmp_not_equal(named.st_size, content.length())) {
    return Name::holdsOther;
  }
  const FileDescriptor file = FileDescriptor::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  struct stat opened{};
  if (!file || fstat(file.get(), &opened) != 0 || opened.st_ino != named.st_ino ||
      opened.st_dev != named.st_dev || opened.st_size != named.st_size) {
    return Name::holdsOther;
  }
  constexpr std::size_t kChunk = std::size_t{16} * 1024;
  std::array<char, kChunk> buffer;
  for (std::string_view rest = content.view(); !rest.empty();) {
    const auto count = file.read(buffer.data(), std::min(kChunk, rest.size()));
    if (!count || *count == 0 || rest.substr(0, *count) != std::string_view(buffer.data(), *count)) {
      return Name::holdsOther;
    }
    rest.remove_prefix(*count);
  }
  return Name::holdsContent;
}

/// Keeps what a file held that is no dictionary (one cut short by a crash, say) under the first
/// free name beside it, so that the write over it loses nothing; bytes that a name there holds
/// already are not kept twice. No copy is ever changed or removed. False when the bytes cannot be
/// kept, and so the file must not be written over. When every name holds other bytes, the write
/// goes ahead all the same, so that a file that stays damaged cannot block writing for good; the
/// log says so once, through `hasSaidNoNameIsFree`, until a copy is kept again.
bool keepAside(const Ref<NSString>& path, const NSData& content, bool& hasSaidNoNameIsFree) {
  int firstFree = 0;
  for (int copy = 1; copy <= kMostCopies; ++copy) {
    const Name held = whatNameHolds(nameOfCopy(path, copy), content);
    if (held == Name::holdsContent) return true;
    if (held == Name::free && firstFree == 0) firstFree = copy;
  }
  for (int copy = firstFree; copy != 0 && copy <= kMostCopies; ++copy) {
    const Ref<NSString> name = nameOfCopy(path, copy);
    FileDescriptor file = FileDescriptor::open(name, O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (!file && errno == EEXIST) continue;
    // Synced, so that no crash can leave the new file in place and this one empty.
    if (file && file.write(content.view()) && fsync(file.get()) == 0 && file.close()) {
      NSLog("The preferences in %@ are damaged; what they held is kept in %@", path, name);
      hasSaidNoNameIsFree = false;
      return true;
    }
    if (file) unlink(name->fileSystemRepresentation().c_str());
    NSLog("The preferences in %@ are damaged, and could not be kept elsewhere; they are not written over",
          path);
    return false;
  }
  if (!std::exchange(hasSaidNoNameIsFree, true)) {
    NSLog(
        "The preferences in %@ are damaged, and each of the %d names for a copy beside them is taken; "
        "they are written over, and what they held is not kept",
        path, kMostCopies);
  }
  return true;
}

/// Keeps every other process out of the preferences folder for as long as the result lives.
FileDescriptor lockPreferencesFolder() {
  FileDescriptor lock = openPreferencesFolder();
  return lock && TEMP_FAILURE_RETRY(flock(lock.get(), LOCK_EX)) == 0 ? std::move(lock) : FileDescriptor();
}

/// The preferences of one application.
class Domain {
 public:
  explicit Domain(const Ref<NSString>& applicationID)
      : _path(preferencesFolder()->stringByAppendingPathComponent(fileNameFor(applicationID))),
        _fileName(_path->lastPathComponent()->fileSystemRepresentation()) {
    reload();
  }

  Ref<NSObject> value(const Ref<NSString>& key) {
    const std::lock_guard lock(_mutex);
    const auto change = _unwritten.find(key);
    return change != _unwritten.end() ? change->second : _stored->objectForKey(key);
  }

  void setValue(const Ref<NSString>& key, const Ref<NSObject>& value) {
    {
      const std::lock_guard lock(_mutex);
      _unwritten[key->copy()] = value ? value->copyObject() : nullptr;
    }
    synchronize();
  }

  bool synchronize() {
    const std::lock_guard lock(_mutex);
    if (_unwritten.empty()) return reload();
    const FileDescriptor folderLock = lockPreferencesFolder();
    return folderLock && reload() && writeChanges();
  }

 private:
  /// False when there is a file that cannot be read, as writing then would lose what it holds, and
  /// when the folder or the file may not be read (see `readOwnFolder`): another user could have put
  /// it there or changed it, so it then reads as no preferences.
  bool reload() {
    const OwnReading file = preferencesFolderToRead().readEntry(_fileName.c_str(), O_RDONLY | O_NONBLOCK);
    if (file.isRefused) {
      _stored = NSDictionary::dictionary();
      _unreadable = nullptr;
      return false;
    }
    Ref<NSData> data;
    if (file.isOpen()) {
      // Anything else in its place, such as a pipe, might never end.
      if (!S_ISREG(file.status.st_mode)) return false;
      const std::optional<std::string> content = readOwnFile(file);
      if (!content) return false;
      data = NSData::dataWithBytes(*content);
    }
    const auto stored = cast<NSDictionary>(NSPropertyListSerialization::propertyListFromData(data));
    _stored = stored ? stored : NSDictionary::dictionary();
    _unreadable = stored || !data || data->length() == 0 ? nullptr : data;
    return true;
  }

  bool writeChanges() {
    const Ref<NSMutableDictionary> merged = _stored->mutableCopy();
    NSDictionary::Storage unwritable;  // These must not hold the other keys back.
    for (const auto& [key, value] : _unwritten) {
      if (!value) {
        merged->removeObjectForKey(key);
      } else if (NSPropertyListSerialization::dataFromPropertyList(
                     NSDictionary::dictionary({{key, value}}))) {
        merged->setObject(value, key);
      } else {
        unwritable.emplace(key, value);
      }
    }
    if (_unreadable && !keepAside(_path, *_unreadable, _hasSaidNoNameIsFree)) return false;
    if (!writeToFile(merged, _path, true)) return false;
    _stored = merged;
    _unwritten = std::move(unwritable);
    reload();  // What was read back shares no mutable member with the caller's collections.
    return _unwritten.empty();
  }

  const Ref<NSString> _path;
  /// The name of the file in the preferences folder.
  const std::string _fileName;
  std::mutex _mutex;
  Ref<NSDictionary> _stored = NSDictionary::dictionary();
  /// What the file held when it was read but is no dictionary.
  Ref<NSData> _unreadable;
  bool _hasSaidNoNameIsFree = false;
  /// A nil value is a removal.
  NSDictionary::Storage _unwritten;
};

Domain& domainFor(const Ref<NSString>& applicationID) {
  static std::mutex mutex;
  static Immortal<std::map<std::u16string, Domain, std::less<>>> domains;
  const std::lock_guard lock(mutex);
  if (const auto known = domains->find(applicationID->characters()); known != domains->end()) {
    return known->second;
  }
  return domains->try_emplace(std::u16string(applicationID->characters()), applicationID).first->second;
}

}  // namespace

Ref<NSObject> CFPreferencesCopyAppValue(const Ref<NSString>& key, const Ref<NSString>& applicationID) {
  return applicationID ? domainFor(applicationID).value(key) : nullptr;
}

void CFPreferencesSetAppValue(const Ref<NSString>& key, const Ref<NSObject>& value,
                              const Ref<NSString>& applicationID) {
  domainFor(applicationID).setValue(key, value);
}

bool CFPreferencesAppSynchronize(const Ref<NSString>& applicationID) {
  return applicationID && domainFor(applicationID).synchronize();
}

}  // namespace zv
