/*
 * Checks how values are presented: seconds as clock time, byte counts as file sizes, and an index
 * as a flag for whether it was found. expectTexts feeds boxed values to a formatter and compares
 * the texts, with null for a value that can't be presented. Time texts are also read back, and
 * both formatters run under other locales, which they take up at different moments.
 */
#include <cmath>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Source/Core/Formatters/ZVFileSizeFormatter.h"
#include "ZVFoundation/Source/Core/Formatters/ZVIndexIsNotNSNotFoundTransformer.h"
#include "ZVFoundation/Source/Core/Formatters/ZVSimpleTimeFormatter.h"

namespace zv {
namespace {

constexpr auto real = NSNumber::numberWithDouble;
// Needed beside real because a double can't hold UINT64_MAX exactly.
constexpr auto count = NSNumber::numberWithUnsignedInteger;

using Texts = std::initializer_list<std::pair<Ref<NSObject>, const char*>>;

void expectTexts(const NSFormatter& formatter, Texts cases) {
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(formatter.stringForObjectValue(value), text) << ::testing::PrintToString(value);
  }
}

TEST(SimpleTimeFormatter, WritesHoursMinutesAndSeconds) {
  // 3725 is 1*3600 + 2*60 + 5. Fractions are cut, not rounded, the sign is dropped, and hours run
  // on past 24 and past 32 bits. Numbers that are too large or not finite, and objects that aren't
  // numbers, give nil.
  expectTexts(ZVSimpleTimeFormatter(), {{real(3725), "01:02:05"},
                                        {real(59.9), "00:00:59"},
                                        {real(-90), "00:01:30"},
                                        {real(360000), "100:00:00"},
                                        {count(3600ULL << 32), "4294967296:00:00"},
                                        {real(1e30), nullptr},
                                        {real(INFINITY), nullptr},
                                        {real(NAN), nullptr},
                                        {"90", nullptr},
                                        {nullptr, nullptr}});
}

TEST(SimpleTimeFormatter, ReadsOneTwoOrThreeParts) {
  // The last part is seconds, and a part counts 60 times as much as the one to its right, so 2:30
  // is 2*60 + 30 = 150. Parts may exceed 59, as in 0:90. The last case adds up to 2147483647, the
  // largest accepted total.
  const std::pair<const char*, double> cases[] = {
      {"1:02:03", 3723}, {"2:30", 150},  {" 2 : 30", 150}, {"90", 90},
      {"-90.5", 90.5},   {"-1:30", -30}, {"0:90", 90},     {"596523:14:07", 2147483647}};
  const ZVSimpleTimeFormatter formatter;
  for (const auto& [text, seconds] : cases) {
    Ref<NSObject> value;
    EXPECT_TRUE(formatter.getObjectValue(&value, text, nullptr)) << text;
    EXPECT_EQUAL_OBJECTS(value, real(seconds));
  }
}

TEST(SimpleTimeFormatter, RefusesMalformedAndOverlargeText) {
  const ZVSimpleTimeFormatter formatter;
  for (const char* text : {"", "soon", "1:xx", "1:", "1:2:3:4", "596523:14:08", "0:2147483648",
                           "99999999999999999999:00", "1e999", static_cast<const char*>(nullptr)}) {
    // The markers show that a refusal writes neither a value nor an error text, so callers have
    // just the false result to go by.
    Ref<NSObject> value = "untouched";
    Ref<NSString> error = "untouched";
    EXPECT_FALSE(formatter.getObjectValue(&value, text, &error)) << text;
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(error, "untouched");
  }
}

TEST(SimpleTimeFormatter, KeepsTheSeparatorWithWhichItWasMade) {
  // LC_ALL is fi_FI just while the formatter is made. The point in the texts below shows that the
  // separator is read then and kept.
  const auto formatter = [] {
    const test::ScopedVariable locale("LC_ALL", "fi_FI");
    return make<ZVSimpleTimeFormatter>();
  }();
  EXPECT_EQ(formatter->stringForObjectValue(real(3725)), "01.02.05");
  Ref<NSObject> value;
  EXPECT_TRUE(formatter->getObjectValue(&value, "2.30", nullptr));
  EXPECT_EQUAL_OBJECTS(value, real(150));
}

TEST(FileSizeFormatter, ChoosesTheUnitByStepsOf1024) {
  // The unit is chosen before rounding: 1048575 / 1024 is just under 1024, so it stays in KB and
  // is then written as 1,024.
  expectTexts(ZVFileSizeFormatter(), {{count(0), "0 bytes"},
                                      {count(1), "1 bytes"},
                                      {count(1023), "1,023 bytes"},
                                      {count(1024), "1 KB"},
                                      {count(1536), "1.5 KB"},
                                      {count(1048575), "1,024 KB"},
                                      {count(1048576), "1 MB"},
                                      {count(1ULL << 30), "1 GB"},
                                      {count(1ULL << 40), "1 TB"},
                                      {real(-1), nullptr},
                                      {real(1e30), nullptr},
                                      {real(NAN), nullptr},
                                      {"1024", nullptr},
                                      {nullptr, nullptr}});
}

TEST(FileSizeFormatter, AddsTheExactCountInTheUsersLanguage) {
  ZVFileSizeFormatter formatter;
  formatter.setShowsBytesAsWell(true);
  // Below 1024 the text is already exact and gets no addition. TB is the largest unit, so
  // UINT64_MAX / 2^40 is written as 2^24 = 16,777,216.
  expectTexts(formatter, {{count(1023), "1,023 bytes"},
                          {count(1536), "1.5 KB (1,536 bytes)"},
                          {count(UINT64_MAX), "16,777,216 TB (18,446,744,073,709,551,615 bytes)"}});

  const std::pair<const char*, const char*> cases[] = {{"de_DE", "1,5 KB (1.536 Byte)"},
                                                       {"ja_JP", "1.5 KB (1,536 バイト)"},
                                                       {"it_IT", "1,5 KB (1.536 bytes)"}};
  // One formatter serves the three locales, so separators and the word for bytes must be looked up
  // when it formats, not when it is made.
  for (const auto& [identifier, text] : cases) {
    const test::ScopedVariable locale("LC_ALL", identifier);
    EXPECT_EQ(formatter.stringForObjectValue(count(1536)), text);
  }
}

TEST(FileSizeFormatter, ReadsNothingBack) {
  Ref<NSObject> value;
  Ref<NSString> error;
  EXPECT_FALSE(ZVFileSizeFormatter().getObjectValue(&value, "1 KB", nullptr));
  // Unlike the time formatter, this one gives a reason; the call above shows that a null error
  // pointer is allowed.
  EXPECT_FALSE(ZVFileSizeFormatter().getObjectValue(&value, "1 KB", &error));
  EXPECT_EQ(error, "This method is currently not implemented.");
}

TEST(IndexTransformer, IsTrueOnlyForARealIndex) {
  // NSNotFound - 1 still counts as an index. Nil and strings give a false number, not nil.
  const std::pair<Ref<NSObject>, bool> cases[] = {{count(0), true},
                                                  {count(NSNotFound - 1), true},
                                                  {count(NSNotFound), false},
                                                  {"0", false},
                                                  {nullptr, false}};
  for (const auto& [value, isIndex] : cases) {
    EXPECT_EQUAL_OBJECTS(ZVIndexIsNotNSNotFoundTransformer().transformedValue(value),
                         NSNumber::numberWithBool(isIndex));
  }
}

}  // namespace
}  // namespace zv
