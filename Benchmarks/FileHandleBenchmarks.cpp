#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "Benchmarks/Support/SetUp.h"
#include "Tests/Support/Environment.h"
#include "ZVFoundation/Platform/Files/NSFileHandle.h"
#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {
namespace {

constexpr std::size_t kStep = 16;

const std::string& regularFile() {
  static const test::ScratchFolder folder;
  static const std::string path = folder.write("steps", std::string(8 * bench::kMebibyte, 's'));
  return path;
}

/// Reads a regular file of 8 MiB in steps of `kStep` bytes, and starts again at its end.
bench::Body inSteps(auto readStep) {
  return [readStep](benchmark::State& state) {
    const auto handle = NSFileHandle::fileHandleForReadingAtPath(regularFile());
    bench::require(static_cast<bool>(handle));
    for ([[maybe_unused]] auto iteration : state) {
      if (readStep(*handle) != kStep) handle->seekToFileOffset(0);
    }
  };
}

// A read that the first buffer holds costs one call to the kernel, as the floor does.
const bench::Ratio kSmallRead("Files: readDataOfLength(16) of a file / read(2) of 16 bytes", 1.5,
                              inSteps([](NSFileHandle& handle) {
                                return handle.readDataOfLength(kStep)->length();
                              }),
                              inSteps([](NSFileHandle& handle) {
                                std::array<char, kStep> buffer{};
                                const ssize_t count =
                                    read(handle.fileDescriptor().get(), buffer.data(), kStep);
                                benchmark::DoNotOptimize(buffer);
                                return static_cast<std::size_t>(count);
                              }));

const std::string& smallFile() {
  static const test::ScratchFolder folder;
  static const std::string path = folder.write("small", std::string(100, 's'));
  return path;
}

// The file's size is asked once; where it is read from matters only for a file larger than a page.
const bench::Ratio kWholeRead("Files: dataWithContentsOfFile of 100 bytes / open, read(2) and close", 1.75,
                              bench::repeat([] {
                                return NSData::dataWithContentsOfFile(smallFile())->length() == 100;
                              }),
                              bench::repeat([] {
                                std::array<char, 4096> buffer;
                                const int file = open(smallFile().c_str(), O_RDONLY | O_CLOEXEC);
                                const ssize_t count = read(file, buffer.data(), buffer.size());
                                benchmark::DoNotOptimize(buffer);
                                return close(file) == 0 && count == 100;
                              }));

}  // namespace
}  // namespace zv
