#include "ZVFoundation/Platform/Files/Private/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Values/CFUUID.h"
#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {
namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kDefaultPermissions = 0666;

bool writeNewFile(const Ref<NSString>& path, std::string_view bytes, const Ref<NSString>& predecessor) {
  struct stat old{};
  const bool replacesFile = stat(predecessor->fileSystemRepresentation().c_str(), &old) == 0;
  const mode_t mode = replacesFile ? old.st_mode & kPermissionBits : kDefaultPermissions;

  FileDescriptor file = FileDescriptor::open(path, O_WRONLY | O_CREAT | O_EXCL, mode);
  if (!file) return false;
  // Gives back what the umask took. Some file systems have no permissions, so this may fail.
  if (replacesFile) fchmod(file.get(), mode);
  return file.write(bytes) && fsync(file.get()) == 0 && file.close();
}

}  // namespace

Ref<NSData> readRegularFile(const Ref<NSString>& path) {
  // Without O_NONBLOCK the open of a pipe would wait for a writer. The type is asked of the file
  // that is open, so nothing can take its place between the check and the read.
  const FileDescriptor file = FileDescriptor::open(path, O_RDONLY | O_NONBLOCK);
  struct stat status{};
  if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  const int flags = fcntl(file.get(), F_GETFL);
  if (flags < 0 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return nullptr;
  return readWholeFile(file);
}

bool writeWholeFile(const Ref<NSString>& path, std::string_view bytes) {
  FileDescriptor file = FileDescriptor::open(path, O_WRONLY | O_CREAT | O_TRUNC);
  return file && file.write(bytes) && file.close();
}

bool replaceFileAtomically(const Ref<NSString>& path, std::string_view bytes) {
  if (!path) return writeWholeFile(path, bytes);
  const Ref<NSString> folder = path->stringByDeletingLastPathComponent();
  const Ref<NSString> draft = folder->stringByAppendingPathComponent(
      NSString::stringWithFormat(".%@.tmp", CFUUIDCreateString(CFUUIDCreate())));
  const std::string draftName = draft->fileSystemRepresentation();

  if (!writeNewFile(draft, bytes, path) ||
      std::rename(draftName.c_str(), path->fileSystemRepresentation().c_str()) != 0) {
    const int reason = errno;
    unlink(draftName.c_str());
    errno = reason;
    return false;
  }
  // The new content is in place; this only hastens the rename to the disk.
  if (const auto directory =
          FileDescriptor::open(folder->stringByAppendingPathComponent("."), O_RDONLY | O_DIRECTORY)) {
    fsync(directory.get());
  }
  return true;
}

}  // namespace zv
