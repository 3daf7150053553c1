/*
 * Checks gzip compression and decompression against the gzip command and zlib, then the edge
 * cases: empty data, two streams in a row, damage and sizes near 4 GiB. Unreadable input has to
 * yield null.
 */
#include <zlib.h>

#include "Tests/DataProtection/Samples.h"
#include "ZVFoundation/Source/DataProtection/NSData+Gzip.h"

namespace zv {
namespace {

using namespace test;

TEST(Gzip, PassesToAndFromTheGzipCommand) {
  for (const std::string& content :
       {std::string("x"), std::string(16'384, 'a'), std::string(3'000'000, '\0'), noise(200'000)}) {
    SCOPED_TRACE(content.size());
    // EXPECT_TRUE keeps a failure from printing megabytes of content.
    EXPECT_TRUE(outputOf({"gzip", "-d"}, std::string(gzipDeflate(dataOf(content))->view())) == content);
    EXPECT_TRUE(gzipInflate(dataOf(outputOf({"gzip"}, content)))->view() == content);
  }
}

TEST(Gzip, WritesNoNameOrTime) {
  // Nine bytes stop short of the tenth, which names the operating system and may vary.
  EXPECT_EQ(hexOf(gzipDeflate(dataOf("text"))->view().substr(0, 9)), "1F8B08000000000000");
}

TEST(Gzip, GivesEmptyDataBackAsItIs) {
  const Ref<NSData> empty = dataOf("");
  EXPECT_EQ(gzipDeflate(empty), empty);
  EXPECT_EQ(gzipInflate(empty), empty);
  EXPECT_EQUAL_OBJECTS(gzipInflate(dataOf(outputOf({"gzip"}, ""))), empty);
}

TEST(Gzip, ReadsTheFirstStreamOfEitherFormat) {
  // Neither input ends in the length of this content, so the buffer has to grow.
  const std::string first(100'000, 'a');
  Bytef zlibData[1000];
  uLongf length = sizeof zlibData;
  ASSERT_EQ(compress(zlibData, &length, reinterpret_cast<const Bytef*>(first.data()), first.size()), Z_OK);
  EXPECT_TRUE(gzipInflate(NSData::dataWithBytes(zlibData, length))->view() == first);
  EXPECT_TRUE(gzipInflate(dataOf(outputOf({"gzip"}, first) + outputOf({"gzip"}, "second")))->view() == first);
}

TEST(Gzip, RefusesDamagedData) {
  std::string compressed = outputOf({"gzip"}, noise(50));
  // Length 0 is left out because empty data is given back, not refused.
  for (size_t length = 1; length < compressed.size(); ++length) {
    EXPECT_EQ(gzipInflate(dataOf(compressed.substr(0, length))), nullptr) << length;
  }
  compressed[30] ^= 1;
  EXPECT_EQ(gzipInflate(dataOf(compressed)), nullptr);
  EXPECT_EQ(gzipInflate(dataOf("not compressed")), nullptr);
}

TEST(Gzip, TakesDataUpToTheLastByteBeforeFourGibibytes) {
  // Only the first and the last page are ever touched.
  const auto streamFilledUpTo = [](size_t length) {
    auto* block = static_cast<char*>(malloc(length));
    const Ref<NSData> stream = gzipDeflate(dataOf("text"));
    stream->view().copy(block, stream->length());
    // A gzip stream ends in the length of its content. Zeros in that place keep the inflater from
    // reading uninitialised memory there.
    std::fill_n(block + length - 4, 4, 0);
    // The data object takes over the block, which is why it comes from malloc().
    return NSData::dataWithBytesNoCopy(block, length);
  };
  const CapturedLog log;
  // 0xFFFFFFFF is the most that zlib's 32-bit input count can hold; one byte more would wrap round
  // to 0.
  EXPECT_EQUAL_OBJECTS(gzipInflate(streamFilledUpTo(0xFFFF'FFFF)), dataOf("text"));

  const Ref<NSData> tooLong = streamFilledUpTo(0x1'0000'0000);
  EXPECT_EQ(gzipInflate(tooLong), nullptr);
  EXPECT_EQ(gzipDeflate(tooLong), nullptr);
  EXPECT_EQ(log.entries(), (std::vector<std::string>{
                               "Warning: -gzipInflate only works with data chunks smaller than 4 GB.",
                               "Warning: -gzipDeflate only works with data chunks smaller than 4 GB."}));
}

}  // namespace
}  // namespace zv
