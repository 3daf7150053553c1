#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "Tests/DataProtection/Samples.h"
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
  const Ref<NSData> compressed = gzipDeflate(large);
  ASSERT_NE(encrypt(compressed, "tide"), nullptr);

  rlim_t pagesInUse = 0;
  std::ifstream("/proc/self/statm") >> pagesInUse;
  rlimit usual{};
  getrlimit(RLIMIT_AS, &usual);
  const rlimit tight = {pagesInUse * getpagesize() + (8 << 20), usual.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  EXPECT_FALSE(gzipInflate(compressed));
  EXPECT_FALSE(encrypt(large, "tide"));
  EXPECT_FALSE(AES256EncryptWithKey(large, "tide"));
  setrlimit(RLIMIT_AS, &usual);
}

}  // namespace
}  // namespace zv
