

/*
 * Checks that inflating and encrypting give a null result when memory runs out.
 */
#include "Tests/DataProtection/Samples.h"
#include "Tests/Support/ResourceLimits.h"
#include "ZVFoundation/Source/DataProtection/NSData+AES256.h"
#include "ZVFoundation/Source/DataProtection/NSData+Encrypted.h"
#include "ZVFoundation/Source/DataProtection/NSData+Gzip.h"

namespace zv {
namespace {

TEST(OutOfMemory, GivesNil) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "A sanitizer's allocator ends the process when memory runs out";
#endif
  const auto large = make<NSMutableData>();
  large->setLength(128 << 20);
  // Made before the limit, when there is room for the 128 MiB input. Encryption must also work
  // here, so that null later means lack of memory.
  const Ref<NSData> compressed = gzipDeflate(large);
  ASSERT_NE(encrypt(compressed, "tide"), nullptr);

  const test::MemoryLimit limit(8 << 20);
  EXPECT_FALSE(gzipInflate(compressed));
  EXPECT_FALSE(encrypt(large, "tide"));
  EXPECT_FALSE(AES256EncryptWithKey(large, "tide"));
}

}  // namespace
}  // namespace zv
