
/*
 * Runs readFile and writeFile on real files, first through the C function declared below and then
 * directly. The C path is compared with what openssl makes of the same content; the direct calls
 * check results, output parameters and printed messages.
 */
#include <filesystem>

#include "Tests/DataProtection/Samples.h"
#include "Tests/Support/ResourceLimits.h"
#include "ZVFoundation/Source/DataProtection/WholeFiles.h"

extern "C" int digestFileInPlainC(const char* inputPath, const char* outputPath);

namespace zv {
namespace {

using namespace test;
namespace fs = std::filesystem;

TEST(WholeFiles, ServeAHostWrittenInC) {
  const ScratchFolder folder;
  // The second round has an empty file and also overwrites the digest of the first.
  for (const std::string& content : {noise(5000), std::string()}) {
    ASSERT_TRUE(digestFileInPlainC(folder.write("input", content).c_str(), (folder / "digest").c_str()));
    EXPECT_EQ(contentsOfFile(folder / "digest"), outputOf({"openssl", "sha256", "-binary"}, content));
  }
  EXPECT_EQ(fs::status(folder / "digest").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WholeFiles, FailedReadHandsOutNothing) {
  const ScratchFolder folder;
  // This is 2^31 bytes, one more than a signed 32-bit number can hold.
  fs::resize_file(folder.write("huge"), std::uintmax_t{1} << 31);
  const struct {
    std::string path;
    int result;
    const char* printed;
  } cases[] = {{folder / "missing", ENOENT, ""},
               {folder / "huge", EIO, ""},
               // The kernel's files claim a page, and hold less.
               {"/sys/devices/system/cpu/online", EIO, "readFile: short read\n"}};
  for (const auto& [path, result, printed] : cases) {
    SCOPED_TRACE(path);
    // The outputs start out non-null and non-zero, so the checks at the end prove that a failed
    // read resets both.
    uint8_t unrelated = 0;
    uint8_t* bytes = &unrelated;
    uint64_t length = 1;
    testing::internal::CaptureStdout();
    const int actual = readFile(path.c_str(), &bytes, &length);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), printed);
    EXPECT_EQ(actual, result);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0u);
  }
}

TEST(WholeFiles, WriteReplacesTheContentOrSaysWhyNot) {
  const ScratchFolder folder;
  const std::string path = folder.write("file", "something longer");
  const std::vector<uint8_t> bytes(2000, 'x');
  EXPECT_EQ(writeFile(path.c_str(), bytes.data(), 2), 0);
  EXPECT_EQ(contentsOfFile(path), "xx");
  EXPECT_EQ(writeFile((folder / "missing/file").c_str(), bytes.data(), 2), ENOENT);

  testing::internal::CaptureStdout();
  // The lambda keeps the limit to this one write, of which 1000 of 2000 bytes fit. The write to
  // /dev/full then fails without it and prints nothing, so the captured text holds one message.
  const int afterShortWrite = [&] {
    const FileSizeLimit limit(1000);
    return writeFile(path.c_str(), bytes.data(), 2000);
  }();
  const int afterFailedWrite = writeFile("/dev/full", bytes.data(), 2000);

  EXPECT_EQ(testing::internal::GetCapturedStdout(), "writeFile: short write\n");
  EXPECT_EQ(afterShortWrite, EIO);
  EXPECT_EQ(afterFailedWrite, EIO);
}

}  // namespace
}  // namespace zv
