#include <ctime>
#include <random>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Runtime/ZVRandom.h"

namespace zv {
namespace {

/// The first draw of the process, made before any test can seed the generator.
const uint64_t firstDraw = genrand_int32();
const std::time_t timeOfFirstDraw = std::time(nullptr);

TEST(Random, IsSeededFromTheClockOnLoading) {
  bool matchesARecentSecond = false;
  for (std::time_t second = timeOfFirstDraw - 600; second <= timeOfFirstDraw; ++second) {
    matchesARecentSecond = matchesARecentSecond || std::mt19937(static_cast<uint32_t>(second))() == firstDraw;
  }
  EXPECT_TRUE(matchesARecentSecond);
}

TEST(Random, MatchesTheStandardGeneratorAndIgnoresASecondStart) {
  init_genrand((uint64_t{7} << 32) + 42);
  ZVFoundationInit();
  std::mt19937 standard(42);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(genrand_int32(), standard());

  const auto draw = [&](int shift = 0) { return static_cast<double>(standard() >> shift); };
  EXPECT_EQ(genrand_int31(), draw(1));
  EXPECT_EQ(genrand_real1(), draw() * (1 / 4294967295.0));
  EXPECT_EQ(genrand_real2(), draw() / 4294967296.0);
  EXPECT_EQ(genrand_real3(), (draw() + 0.5) / 4294967296.0);
  const double high = draw(5);
  EXPECT_EQ(genrand_res53(), (high * 67108864 + draw(6)) / 9007199254740992.0);
}

TEST(Random, GivesThePublishedSequenceForAKey) {
  const uint64_t key[] = {0x123, 0x234, 0x345, 0x456};
  init_by_array(key, 4);
  for (const uint64_t published : {1067595299U, 955945823U, 477289528U, 4107218783U, 4228976476U}) {
    EXPECT_EQ(genrand_int32(), published);
  }
}

}  // namespace
}  // namespace zv
