/*
 * Files are compressed and expanded, and the results are compared byte for byte with what zlib
 * itself produces for the same content. Failures are reduced to a short text of error domain and
 * code, so one table can serve both directions. Each test works in its own scratch folder and
 * reuses one output path, which means that a run also has to replace what an earlier one left. The
 * last test covers the end-of-file check on a file handle.
 */
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Tests/DataProtection/Samples.h"
#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"
#include "ZVFoundation/Source/DataProtection/NSFileHandle+ZVExtensions.h"
#include "ZVFoundation/Source/DataProtection/ZVDeflator.h"
#include "ZVFoundation/Source/DataProtection/ZVInflator.h"

namespace zv {
namespace {

using namespace test;
namespace fs = std::filesystem;

constexpr size_t kChunkSize = 262'144;
// -3 is zlib's Z_DATA_ERROR.
const std::string kDataError = "ZlibError -3";

std::string posixError(int code) { return "NSPOSIXErrorDomain " + std::to_string(code); }

/// Text that each level compresses differently.
std::string digits(size_t length) {
  std::string text = noise(length);
  for (char& character : text) character = static_cast<char>('0' + (character & 3));
  // The low two bits choose a character from '0' to '3': the byte 0x07 gives '3'.
  return text;
}

std::string compressedByZlib(const std::string& content, int level = Z_DEFAULT_COMPRESSION) {
  // compressBound gives the worst-case size. compress2 then stores the real length in the same
  // variable, and the buffer is cut to it.
  uLongf length = compressBound(content.size());
  std::string compressed(length, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
                      reinterpret_cast<const Bytef*>(content.data()), content.size(), level),
            Z_OK);
  return compressed.substr(0, length);
}

/// "done", or the domain and code of the error.
template <class Compressor>
std::string outcomeOf(const std::string& input, const std::string& output, bool runRunLoop = false) {
  Ref<NSError> error;
  if (Compressor::runWithInputPath(input, output, runRunLoop, &error)) return "done";
  return NSString::stringWithFormat("%@ %ld", error->domain(), error->code())->UTF8String();
}

// `output` is built from `folder`, so `folder` has to be declared first.
class Compressors : public testing::Test {
 protected:
  const ScratchFolder folder;
  const std::string output = folder / "output";
};

// The sizes lie just below, at and just above one chunk, and at several chunks. The short content
// comes last, so bytes left over from a longer output would show.
TEST_F(Compressors, AgreeWithZlibAcrossChunkBoundaries) {
  for (const std::string& content :
       {noise(1), digits(kChunkSize - 1), digits(kChunkSize), digits(kChunkSize + 1), noise(2 * kChunkSize),
        std::string(4 * kChunkSize, 'a'), std::string("short again")}) {
    SCOPED_TRACE(content.size());
    ASSERT_TRUE(ZVDeflator::runWithInputPath(folder.write("plain", content), output));
    EXPECT_TRUE(contentsOfFile(output) == compressedByZlib(content));
    // Bytes after the end of the compressed stream are ignored, not reported as an error.
    ASSERT_TRUE(
        ZVInflator::runWithInputPath(folder.write("packed", compressedByZlib(content) + "trailing"), output));
    EXPECT_TRUE(contentsOfFile(output) == content);
  }
}

TEST_F(Compressors, LevelIsClampedWithAWarning) {
  const std::string content = digits(20'000);
  const std::string input = folder.write("plain", content);
  // The largest NSUInteger stands for "no level set" when read back. Passed in explicitly it is
  // treated like any level that is too high: it becomes 9, with a warning.
  const NSUInteger unset = ZVDeflator(input, output).compressionLevel();
  EXPECT_EQ(unset, UINT64_MAX);

  const std::pair<NSUInteger, NSUInteger> cases[] = {{0, 1}, {1, 1}, {5, 5}, {9, 9}, {10, 9}, {unset, 9}};
  for (const auto& [level, clamped] : cases) {
    const CapturedLog log;
    ASSERT_TRUE(ZVDeflator::runWithInputPath(input, output, level));
    EXPECT_TRUE(contentsOfFile(output) == compressedByZlib(content, static_cast<int>(clamped))) << level;
    const std::string warning =
        "Warning: Compression level must be between 1 and 9. Setting to " + std::to_string(clamped) + ".";
    // The vector holds one copy of the warning when the level was changed and none when it was
    // valid.
    EXPECT_EQ(log.entries(), std::vector(level == clamped ? 0 : 1, warning));
  }
  // A plain 1 could also convert to the bool that asks for the run loop, so the output must match
  // level 1 exactly.
  ASSERT_TRUE(ZVDeflator::runWithInputPath(input, output, 1));
  EXPECT_TRUE(contentsOfFile(output) == compressedByZlib(content, 1))
      << "a literal was not taken for a level";
}

TEST_F(Compressors, UnsoundInputIsADataError) {
  const std::string content = noise(2 * kChunkSize);
  const std::string packed = compressedByZlib(content);
  // The second header byte, 0xBB, has the preset-dictionary bit (0x20) set, and no dictionary is
  // supplied.
  const std::string needsDictionary = "\x78\xBB\x01\x02\x03\x04rest";
  const std::string truncated = packed.substr(0, packed.size() - 1);
  // A stream ends with a checksum of the content. One input has its last byte inverted and the
  // next lacks that byte. The order matters: the check after the loop reads the output of the last
  // input, whose content is complete and only its checksum is cut short.
  for (const std::string& input : {std::string(), outputOf({"gzip"}, "text"), needsDictionary,
                                   truncated + static_cast<char>(~packed.back()), truncated}) {
    EXPECT_EQ(outcomeOf<ZVInflator>(folder.write("input", input), output), kDataError) << input.size();
  }
  EXPECT_TRUE(contentsOfFile(output) == content) << "what came before the fault should stay";
  EXPECT_FALSE(ZVInflator::runWithInputPath(folder / "input", output));

  // Empty input is an error for compressing as well, though the output file is still created.
  EXPECT_EQ(outcomeOf<ZVDeflator>(folder.write("empty"), output), kDataError);
  EXPECT_EQ(fs::file_size(output), 0u);
}

TEST_F(Compressors, FileFailuresAreReportedAndDestroyNothing) {
  // The file holds valid compressed data, so both directions accept it as input and get as far as
  // the output that is under test.
  const std::string content = compressedByZlib("precious");
  const std::string file = folder.write("file", content);
  fs::create_hard_link(file, folder / "hard");
  fs::create_symlink(file, folder / "soft");
  // The same file is recognised through a hard or symbolic link, not just by equal paths. A
  // missing input must not empty an existing output, which is why `file` is the output in the
  // first two cases.
  const struct {
    std::string input, output, outcome;
  } cases[] = {{folder / "missing", file, kDataError},
               {folder.path(), file, kDataError},
               {file, file, posixError(EINVAL)},
               {file, folder / "hard", posixError(EINVAL)},
               {folder / "soft", file, posixError(EINVAL)},
               {file, folder / "missing/output", posixError(ENOENT)},
               {folder / "missing", folder.path(), posixError(EISDIR)},
               {"/proc/self/mem", output, posixError(EIO)},
               {file, "/dev/full", posixError(ENOSPC)},
               {file, "/dev/null", "done"}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.input + " to " + each.output);
    EXPECT_EQ(outcomeOf<ZVDeflator>(each.input, each.output), each.outcome);
    EXPECT_EQ(outcomeOf<ZVInflator>(each.input, each.output), each.outcome);
    EXPECT_EQ(contentsOfFile(file), content);
  }
}

TEST_F(Compressors, DeflatorReadsAPipeToItsEnd) {
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string content = digits(2 * kChunkSize);
  // Opening a pipe blocks until the other end is open too, so the writer needs a thread of its
  // own.
  const std::jthread writer([&] { std::ofstream(pipe) << content; });
  EXPECT_EQ(outcomeOf<ZVDeflator>(pipe, output), "done");
  EXPECT_TRUE(contentsOfFile(output) == compressedByZlib(content));
}

// The queued call stays pending through the first run, and the second run serves it. It refers to
// a local variable, so it has to be served before the iteration ends.
TEST_F(Compressors, RunTheRunLoopOnlyWhenAsked) {
  const std::string input = folder.write("input", compressedByZlib("text"));
  for (const auto run : {outcomeOf<ZVDeflator>, outcomeOf<ZVInflator>}) {
    bool wasServed = false;
    NSRunLoop::currentRunLoop()->perform([&] { wasServed = true; });
    EXPECT_EQ(run(input, output, false), "done");
    EXPECT_FALSE(wasServed);
    EXPECT_EQ(run(input, output, true), "done");
    EXPECT_TRUE(wasServed);
  }
}

TEST_F(Compressors, InputThatIsCutDuringTheRunIsADataError) {
  const std::string input = folder.write("input", noise(2 * kChunkSize));
  // The run loop makes this call in the middle of the run, when the input of two chunks has not
  // been read to its end. Without the `true` below the file would keep its length.
  NSRunLoop::currentRunLoop()->perform([&] { fs::resize_file(input, 0); });
  EXPECT_EQ(outcomeOf<ZVDeflator>(input, output, true), kDataError);
}

TEST_F(Compressors, MisuseRaises) {
  EXPECT_EQ(raisedBy([] { ZVInflator(nullptr, nullptr); }),
            "NSInternalInconsistencyException: Invalid parameter not satisfying: inputPath != nil");
  EXPECT_EQ(raisedBy([] { ZVDeflator("input", nullptr); }),
            "NSInternalInconsistencyException: Invalid parameter not satisfying: outputPath != nil");
  // The base class has no compression of its own to run, so calling it directly raises.
  EXPECT_RAISES(ZVCompressor::runWithInputPath("input", "output"), NSInvalidArgumentException);
}

TEST(FileHandle, TellsTheEndWithoutLosingItsPlace) {
  const ScratchFolder folder;
  const auto handle = NSFileHandle::fileHandleForReadingAtPath(folder.write("file", "abc"));
  // One byte is left after offset 2, and reading "c" afterwards proves that the check did not
  // consume it.
  handle->seekToFileOffset(2);
  EXPECT_FALSE(isAtEnd(handle));
  EXPECT_EQUAL_OBJECTS(handle->readDataOfLength(1), dataOf("c"));
  EXPECT_TRUE(isAtEnd(handle));
  handle->seekToFileOffset(10);
  EXPECT_TRUE(isAtEnd(handle));
  // Asking at offset 10, past the end of a three-byte file, leaves the handle at the real end, 3.
  EXPECT_EQ(handle->offsetInFile(), 3u);
}

}  // namespace
}  // namespace zv
