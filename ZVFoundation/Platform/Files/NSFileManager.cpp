/*
 * Answers questions about paths and changes the file system, partly with POSIX calls and partly
 * with `std::filesystem`. A path is first turned into bytes by `native`, where nil becomes an
 * empty path. Failures arrive as `errno` from the calls or as an error code from the library, and
 * both end in `failWithErrno`; the two yes-or-no checks give no reason.
 */
#include "ZVFoundation/Platform/Files/NSFileManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// The permissions without the file type: a mode of 0100644 gives 0644.
constexpr mode_t kModeBits = 07777;

std::string native(const Ref<NSString>& path) {
  return path ? path->fileSystemRepresentation() : std::string();
}

// A link can show up here only because the mode comes from `lstat`. Devices, pipes and sockets are
// unknown.
const char* fileType(mode_t mode) {
  if (S_ISREG(mode)) return NSFileTypeRegular;
  if (S_ISDIR(mode)) return NSFileTypeDirectory;
  return S_ISLNK(mode) ? NSFileTypeSymbolicLink : NSFileTypeUnknown;
}

bool succeeded(const std::error_code& failure, Ref<NSError>* error) {
  return !failure || failWithErrno(error, failure.value());
}

}  // namespace

NSFileManager& NSFileManager::defaultManager() {
  static Immortal<NSFileManager> manager;
  return *manager;
}

bool NSFileManager::fileExistsAtPath(const Ref<NSString>& path, bool* isDirectory) const {
  struct stat status{};
  // `stat` follows links, so one whose target is gone counts as absent.
  const bool exists = stat(native(path).c_str(), &status) == 0;
  if (isDirectory) *isDirectory = exists && S_ISDIR(status.st_mode);
  return exists;
}

bool NSFileManager::isWritableFileAtPath(const Ref<NSString>& path) const {
  // Judged for the real user, not the effective one; a file that is absent is not writable.
  return access(native(path).c_str(), W_OK) == 0;
}

Ref<NSDictionary> NSFileManager::attributesOfItemAtPath(const Ref<NSString>& path,
                                                        Ref<NSError>* error) const {
  struct stat status{};
  if (lstat(native(path).c_str(), &status) != 0) {
    failWithErrno(error);
    return nullptr;
  }
  return NSDictionary::dictionary({
      {NSFileType, fileType(status.st_mode)},
      {NSFileSize, NSNumber::numberWithInteger(status.st_size)},
      {NSFileModificationDate, NSDate::dateWithTimeIntervalSince1970(static_cast<double>(status.st_mtime))},
      {NSFilePosixPermissions, NSNumber::numberWithInteger(status.st_mode & kModeBits)},
  });
}

Ref<NSString> NSFileManager::destinationOfSymbolicLinkAtPath(const Ref<NSString>& path,
                                                             Ref<NSError>* error) const {
  std::error_code failure;
  const fs::path destination = fs::read_symlink(native(path), failure);
  return succeeded(failure, error) ? NSString::stringWithFileSystemBytes(destination.native()) : nullptr;
}

Ref<NSArray> NSFileManager::contentsOfDirectoryAtPath(const Ref<NSString>& path, Ref<NSError>* error) const {
  NSArray::Storage names;
  std::error_code failure;
  // A failure to open the folder or to go on makes the iterator equal to `end`: the loop stops,
  // and the names found so far are dropped.
  for (fs::directory_iterator entry(native(path), failure), end; entry != end; entry.increment(failure)) {
    names.emplace_back(NSString::stringWithFileSystemBytes(entry->path().filename().native()));
  }
  return succeeded(failure, error) ? make<NSArray>(std::move(names)) : nullptr;
}

bool NSFileManager::createDirectoryAtPath(const Ref<NSString>& path, bool withIntermediateDirectories,
                                          Ref<NSError>* error) const {
  if (!withIntermediateDirectories) {
    return mkdir(native(path).c_str(), ACCESSPERMS) == 0 || failWithErrno(error);
  }
  std::error_code failure;
  // The result is false for a folder that exists already, so only the error code tells of a
  // failure.
  fs::create_directories(native(path), failure);
  return succeeded(failure, error);
}

bool NSFileManager::removeItemAtPath(const Ref<NSString>& path, Ref<NSError>* error) const {
  // A trailing slash would make the kernel follow a link.
  std::string name = native(path);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  std::error_code failure;
  const bool removedNothing = fs::remove_all(name, failure) == 0;
  // `remove_all` counts 0 for an item that is not there and calls it no error; here it becomes
  // one.
  return succeeded(failure, error) && (!removedNothing || failWithErrno(error, ENOENT));
}

}  // namespace zv
