/*
 * Reads and seeks in an open file, and raises an exception with the text of `errno` when the
 * system refuses.
 */
#include "ZVFoundation/Platform/Files/NSFileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "ZVFoundation/Platform/Files/Private/WholeFile.h"
#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Objects/NSException.h"

namespace zv {
namespace {

[[noreturn]] void raiseFailure(const char* operation) {
  const std::string reason = std::generic_category().message(errno);
  NSException::raise(NSFileHandleOperationException, "Could not %s: %s", operation, reason);
}

NSUInteger seek(const FileDescriptor& file, NSUInteger offset, int whence) {
  const off_t reached = lseek(file.get(), static_cast<off_t>(offset), whence);
  if (reached < 0) raiseFailure("seek");
  return static_cast<NSUInteger>(reached);
}

}  // namespace

Ref<NSFileHandle> NSFileHandle::fileHandleForReadingAtPath(const Ref<NSString>& path) {
  FileDescriptor file = FileDescriptor::open(path, O_RDONLY);
  struct stat status{};
  // Opening a folder for reading succeeds, so the type has to be asked. Asked of the descriptor,
  // it is that of the very file opened, even if the path has changed since.
  if (!file || fstat(file.get(), &status) != 0 || S_ISDIR(status.st_mode)) return nullptr;
  return make<NSFileHandle>(std::move(file));
}

Ref<NSData> NSFileHandle::readDataOfLength(NSUInteger length) {
  Ref<NSError> error;
  Ref<NSData> data = readFileUpTo(_file, length, &error);
  if (!data) {
    // `readFileUpTo` reports through the error object, while `raiseFailure` takes its text from
    // `errno`.
    errno = static_cast<int>(error->code());
    raiseFailure("read");
  }
  return data;
}

// A move by 0 from the current place changes nothing and gives that place.
NSUInteger NSFileHandle::offsetInFile() const { return seek(_file, 0, SEEK_CUR); }

void NSFileHandle::seekToFileOffset(NSUInteger offset) { seek(_file, offset, SEEK_SET); }

NSUInteger NSFileHandle::seekToEndOfFile() { return seek(_file, 0, SEEK_END); }

}  // namespace zv
