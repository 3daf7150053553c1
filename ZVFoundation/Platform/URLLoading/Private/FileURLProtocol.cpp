#include "ZVFoundation/Platform/URLLoading/Private/FileURLProtocol.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/URLLoading/NSURLError.h"
#include "ZVFoundation/Platform/URLLoading/Private/URLErrors.h"

namespace zv {
namespace {

constexpr size_t kChunkSize = size_t{64} << 10;

NSURLErrorCode codeForErrorNumber(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
      return NSURLErrorFileDoesNotExist;
    case EISDIR:
      return NSURLErrorFileIsDirectory;
    case EACCES:
      return NSURLErrorNoPermissionsToReadFile;
    default:
      return NSURLErrorUnknown;
  }
}

}  // namespace

void FileURLProtocol::startLoading() {
  const Ref<NSURL>& url = request()->URL();
  const auto file = FileDescriptor::open(url->path(), O_RDONLY);
  struct stat status{};
  if (!file || fstat(file.get(), &status) != 0) return fail(errno);
  if (S_ISDIR(status.st_mode)) return fail(EISDIR);

  const long long length = S_ISREG(status.st_mode) ? status.st_size : NSURLResponseUnknownLength;
  client()->URLProtocolDidReceiveResponse(this, make<NSURLResponse>(url, nullptr, length, nullptr),
                                          NSURLCacheStorageNotAllowed);
  std::vector<char> chunk(kChunkSize);
  while (!_isStopped) {
    const auto count = file.read(chunk.data(), chunk.size());
    if (!count) return fail(errno);
    if (*count == 0) return client()->URLProtocolDidFinishLoading(this);
    client()->URLProtocolDidLoadData(this, NSData::dataWithBytes(chunk.data(), *count));
  }
}

void FileURLProtocol::fail(int errorNumber) {
  const auto description = std::generic_category().message(errorNumber);
  client()->URLProtocolDidFailWithError(
      this, errorForURL(request()->URL(), NSURLErrorDomain, codeForErrorNumber(errorNumber), description));
}

}  // namespace zv
