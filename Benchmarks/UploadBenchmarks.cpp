#include <filesystem>

#include "Benchmarks/Support/Ratio.h"
#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Writes.h"
#include "ZVFoundation/Platform/Objects/NSException.h"

namespace zv {
namespace {

double memoryAddedByUploadOfOneGibibyte() {
  constexpr std::uint64_t kSize = 1 << 30;
  const test::ApacheServer server({.logsRequests = false});
  const test::ScratchFolder folder;
  const std::string path = folder.write("large");
  std::filesystem::resize_file(path, kSize);
  const auto url = NSURL::URLWithString(server.url("/large"));
  const auto heard = make<test::UploadRecorder>();

  const double added = bench::addedMemory([&] {
    ZVURLUpload::initWithRequest(NSURLRequest::requestWithURL(url, 0), path, heard);
    test::finishWrites(url);
  });
  NSAssert(heard->bytesSent == kSize && std::filesystem::file_size(server.localPath("/large")) == kSize,
           "The upload did not arrive");
  return added;
}

const bench::Figure kUploadMemory("WebDAV: memory added by uploading a 1 GiB file", "MiB", 32,
                                  memoryAddedByUploadOfOneGibibyte);

}  // namespace
}  // namespace zv
