
/*
 * Measures how far resident memory peaks while a 1 GiB file is uploaded to a local Apache server,
 * and fails unless both the recorder's count and the stored file show the full size.
 */
#include "Benchmarks/Support/SetUp.h"
#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Writes.h"

namespace zv {
namespace {

double memoryAddedByUploadOfOneGibibyte() {
  const test::ApacheServer server({.logsRequests = false});
  const test::ScratchFolder folder;
  const std::string path = bench::growToGibibyte(folder.write("large"));
  const auto url = NSURL::URLWithString(server.url("/large"));
  const auto heard = make<test::UploadRecorder>();

  // The peak is read as soon as this body returns, so the wait for the upload belongs inside it,
  // and the file, server and recorder are made before it.
  const double added = bench::addedMemory([&] {
    ZVURLUpload::initWithRequest(NSURLRequest::requestWithURL(url, 0), path, heard);
    test::finishWrites(url);
  });
  bench::require(heard->bytesSent == bench::kGibibyte, "The upload was not reported");
  bench::require(std::filesystem::file_size(server.localPath("/large")) == bench::kGibibyte,
                 "The upload did not arrive");
  return added;
}

const bench::Figure kUploadMemory("WebDAV: memory added by uploading a 1 GiB file", "MiB", 32,
                                  memoryAddedByUploadOfOneGibibyte);

}  // namespace
}  // namespace zv
