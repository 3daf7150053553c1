#include "ZVFoundation/Platform/Files/NSFileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "ZVFoundation/Platform/Objects/NSException.h"

namespace zv {
namespace {

[[noreturn]] void raiseFailure(const char* operation) {
  const std::string reason = std::generic_category().message(errno);
  NSException::raise(NSFileHandleOperationException, "Could not %s: %s", operation, reason);
}

}  // namespace

Ref<NSFileHandle> NSFileHandle::fileHandleForReadingAtPath(const Ref<NSString>& path) {
  FileDescriptor file = FileDescriptor::open(path, O_RDONLY);
  struct stat status{};
  if (!file || fstat(file.get(), &status) != 0 || S_ISDIR(status.st_mode)) return nullptr;
  return make<NSFileHandle>(std::move(file));
}

Ref<NSData> NSFileHandle::readDataOfLength(NSUInteger length) {
  auto data = make<NSMutableData>();
  data->setLength(length);
  const std::optional<std::size_t> count = _file.read(data->mutableBytes().data(), length);
  if (!count) raiseFailure("read");
  data->setLength(*count);
  return data;
}

void NSFileHandle::seekToFileOffset(NSUInteger offset) {
  if (lseek(_file.get(), static_cast<off_t>(offset), SEEK_SET) < 0) raiseFailure("seek");
}

}  // namespace zv
