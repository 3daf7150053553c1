/*
 * Reads or writes a file in one go and reports the outcome as an int, for callers without
 * exceptions or references. Both functions check their arguments before opening anything, and the
 * descriptor objects close the file on early returns.
 */
#include "ZVFoundation/Source/DataProtection/WholeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/Private/SharedOutput.h"

using namespace zv;

int readFile(const char* path, uint8_t** bytes, uint64_t* length) {
  // Both results are cleared before the path is checked, so later failures leave null and 0.
  if (!bytes || !length) return EFAULT;
  *bytes = nullptr;
  *length = 0;
  if (!path) return EFAULT;

  const FileDescriptor file(open(path, O_RDONLY | O_CLOEXEC));
  if (!file) return errno;
  struct stat status{};
  if (fstat(file.get(), &status) != 0) return -1;
  if (status.st_size > std::numeric_limits<int32_t>::max()) return EIO;

  const auto size = static_cast<size_t>(status.st_size);
  // malloc(0) may return null, which would look like a lack of memory. An empty file therefore
  // gets a one-byte buffer and a length of 0.
  CHandle<uint8_t, free> content(static_cast<uint8_t*>(std::malloc(std::max<size_t>(size, 1))));
  if (!content) return ENOMEM;
  if (lseek(file.get(), 0, SEEK_SET) < 0) return -1;
  // An empty count, from a failed read, also compares unequal to size. Only a count that is
  // present marks a short read.
  if (const auto count = file.read(content.get(), size); count != size) {
    if (count) writeToSharedStream(stdout, "readFile: short read\n");
    return EIO;
  }
  *bytes = content.release();
  *length = size;
  return 0;
}

int writeFile(const char* path, const uint8_t* bytes, uint32_t length) {
  if (!path || (!bytes && length > 0)) return EFAULT;

  FileDescriptor file(open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!file || lseek(file.get(), 0, SEEK_SET) < 0) return errno;
  if (!file.write({reinterpret_cast<const char*>(bytes), length})) {
    // Writing began at offset 0, so a positive offset means that some bytes went out before the
    // failure.
    const bool wroteSome = lseek(file.get(), 0, SEEK_CUR) > 0;
    if (wroteSome) writeToSharedStream(stdout, "writeFile: short write\n");
    return EIO;
  }
  return file.close() ? 0 : EIO;
}
