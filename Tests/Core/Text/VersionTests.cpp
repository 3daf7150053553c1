/*
 * Version texts are parsed into five numbers and compared by them. One table fixes the fields for
 * regular and malformed texts, and an ascending list fixes the order for every pair in it.
 */
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVVersions.h"

namespace zv {
namespace {

TEST(Versions, AreReadAsFiveFields) {
  using Fields = std::array<std::int32_t, 5>;
  // The fourth field ranks the stage: d is 0, a is 1, b is 2, fc and rc are 3, and anything else
  // is 4, including the uppercase B. An empty component ends the reading, so "1..2" loses its 2.
  const std::pair<const char*, Fields> versions[] = {
      {"1.5.2b3", {1, 5, 2, 2, 3}}, {"2.0fc1", {2, 0, 0, 3, 1}},  {"2.0rc12", {2, 0, 0, 3, 12}},
      {"2.0r1", {2, 0, 0, 4, 0}},   {"2.0f", {2, 0, 0, 4, 0}},    {"1b", {1, 0, 0, 2, 0}},
      {"1.0B2", {1, 0, 0, 4, 0}},   {"1.2.3.4", {1, 2, 3, 4, 0}}, {"1.2.3.4b1", {1, 2, 3, 4, 0}},
      {"d7", {0, 0, 0, 0, 7}},      {"V1.3", {0, 3, 0, 4, 0}},    {" 1. 2 a 4 ", {1, 2, 0, 1, 4}},
      {"1.b2", {1, 0, 0, 2, 2}},    {"1..2", {1, 0, 0, 4, 0}},    {".5", {0, 0, 0, 4, 0}},
      {"1.", {1, 0, 0, 4, 0}},      {"", {0, 0, 0, 4, 0}}};
  for (const auto& [text, expected] : versions) {
    // Starting from -1 exposes a field that the call leaves unwritten.
    Fields fields{-1, -1, -1, -1, -1};
    returnMajorVersion(text, &fields[0], &fields[1], &fields[2], &fields[3], &fields[4]);
    EXPECT_EQ(fields, expected) << text;
  }
}

// Positions in the list give the expected answer, so each pair is compared in both directions and
// each version with itself. Fields compare as numbers, which puts 1.9 before 1.10.
TEST(Versions, TheFirstFieldThatDiffersDecides) {
  const std::vector ascending{"1.5",   "1.5.1",  "1.9",    "1.10", "2.0d9", "2.0a1",
                              "2.0b2", "2.0b10", "2.0fc1", "2",    "10"};
  for (std::size_t left = 0; left < ascending.size(); ++left) {
    for (std::size_t right = 0; right < ascending.size(); ++right) {
      EXPECT_EQ(compareVersionStrings(ascending[left], ascending[right]), compareValues(left, right))
          << ascending[left] << " against " << ascending[right];
    }
  }
  EXPECT_EQ(compareVersionStrings("1.0", "1.0.0"), NSOrderedSame);
  EXPECT_EQ(
      test::raisedBy([] { compareVersionStrings("1", nullptr); }),
      "NSInternalInconsistencyException: Invalid parameter in compareVersionStrings:: otherString != nil");
}

}  // namespace
}  // namespace zv
