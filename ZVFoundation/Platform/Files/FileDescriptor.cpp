/*
 * Gives one descriptor an owner, repeats reads and writes that a signal interrupts, and makes
 * whole transfers out of partial ones.
 */
#include "ZVFoundation/Platform/Files/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "ZVFoundation/Platform/Scheduling/Private/CancellationHeldOff.h"

namespace zv {

FileDescriptor::~FileDescriptor() {
  // A function that fails closes its descriptors on the way out, and its caller still has to find
  // the first reason.
  const int reason = errno;
  close();
  errno = reason;
}

FileDescriptor FileDescriptor::open(const Ref<NSString>& path, int flags, mode_t mode) {
  const std::string name = path ? path->fileSystemRepresentation() : std::string();
  return FileDescriptor(static_cast<int>(TEMP_FAILURE_RETRY(::open(name.c_str(), flags | O_CLOEXEC, mode))));
}

std::optional<std::size_t> FileDescriptor::read(void* buffer, std::size_t size) const {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t count =
        TEMP_FAILURE_RETRY(::read(_number, static_cast<char*>(buffer) + filled, size - filled));
    if (count < 0) return std::nullopt;
    // Zero is the end of the file, no error: a size of 10 served as 6, then 2, then 0 gives 8.
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  return filled;
}

bool FileDescriptor::write(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(::write(_number, bytes.data(), bytes.size()));
    if (count < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

bool FileDescriptor::close() {
  if (_number < 0) return true;
  // A cancellation acting in `::close` would lose the number before the descriptor is closed, and
  // in the destructor end the process.
  const CancellationHeldOff heldOff;
  // Not repeated after a signal: Linux frees the number even then, and another thread may have it
  // by the second try.
  return ::close(std::exchange(_number, -1)) == 0;
}

}  // namespace zv
