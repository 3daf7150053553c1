/*
 * Tests object lifetime through strong and weak handles, calls through selectors, and string
 * formatting. Greeter, reached through the Greeting interface, is the object that most lifetime
 * and selector tests use. The long-conversion test takes the C library's printf as its reference,
 * then repeats the real numbers under a locale with another decimal point to show that the text
 * stays the same.
 */
#include <locale.h>

#include <cstdio>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Objects/NSInvocation.h"
#include "ZVFoundation/Platform/Objects/Weak.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"

namespace zv {
namespace {

class Greeting {
 public:
  virtual Ref<NSString> greet(const Ref<NSString>& name, int times) const = 0;

 protected:
  // Protected and not virtual, so nobody can delete an object through a Greeting pointer; a
  // Ref<Greeting> has to release the whole object another way.
  ~Greeting() = default;
};

class Greeter : public NSObject, public Greeting {
 public:
  Ref<NSString> greet(const Ref<NSString>& name, int times) const override {
    return NSString::stringWithFormat("%@ x%d", name, times);
  }
};

TEST(Ref, AProtocolHandleOwnsItsObjectAndAWeakOneDoesNot) {
  Ref<Greeting> strong = make<Greeter>();
  const Weak<Greeting> weak = strong;
  // The handle that lock() returns lasts only for this statement, so strong is again the sole
  // owner when it is cleared.
  EXPECT_EQ(weak.lock()->greet("hi", 2), "hi x2");
  strong = nullptr;
  EXPECT_FALSE(weak.lock());
  EXPECT_RAISES(strong->greet("hi", 2), NSInvalidArgumentException);
}

TEST(Ref, NeverFreesAnObjectOnTheStack) {
  Weak<Greeter> weak;
  {
    Greeter greeter;
    weak = &greeter;
    // The temporary array becomes an owner and lets go again at the end of the statement. That
    // release must not free the object, which the next line still finds alive.
    EXPECT_EQ(NSArray::array({&greeter})->count(), 1U);
    EXPECT_EQ(weak.lock().get(), &greeter);
  }
  EXPECT_FALSE(weak.lock());
}

TEST(Ref, AWeakHandleRacesSafelyWithTheLastOwner) {
  for (int round = 0; round < 500; ++round) {
    auto text = make<NSMutableString>(u"still here");
    const Weak<NSString> weak = text;
    // The thread takes over the only strong handle. If it lets go while the loop holds alive, the
    // loop's handle becomes the last owner, so either thread may free the string. The loop ends
    // once lock() gives null, and the jthread joins at the end of each round.
    std::jthread owner([last = std::move(text)]() mutable { last = nullptr; });
    while (const auto alive = weak.lock()) ASSERT_EQ(alive, "still here");
  }
}

TEST(Ref, FreesAChainOfAMillionOwnersWithABoundedStack) {
  Ref<NSObject> chain = make<Greeter>();
  const Weak<NSObject> innermost = chain;
  // Each array owns the one before it, so freeing them by plain recursion would nest a million
  // levels deep. The weak handle to the innermost object shows that the release reaches the end.
  for (int i = 0; i < 1'000'000; ++i) chain = NSArray::array({chain});
  chain = nullptr;
  EXPECT_FALSE(innermost.lock());
}

TEST(Selector, RefusesTheWrongTargetArgumentsAndResult) {
  const auto greeter = make<Greeter>();
  const Selector greet = ZV_SELECTOR(Greeting, greet);
  // Null is accepted for an object argument, but not as the target.
  EXPECT_EQ(greet.sendTo<Ref<NSString>>(greeter, nullptr, 1), "(null) x1");

  EXPECT_RAISES(greet.sendTo("a string", "hi", 1), NSInvalidArgumentException);
  EXPECT_RAISES(greet.sendTo(nullptr, "hi", 1), NSInvalidArgumentException);
  EXPECT_RAISES(greet.sendTo(greeter, "hi"), NSInvalidArgumentException);
  // No conversion is made: a double is refused for the int parameter, though a direct C++ call
  // would take it.
  EXPECT_RAISES(greet.sendTo(greeter, "hi", 1.0), NSInvalidArgumentException);
  EXPECT_RAISES(greet.sendTo(greeter, NSNumber::numberWithInt(1), 1), NSInvalidArgumentException);
  EXPECT_RAISES(greet.sendTo<int>(greeter, "hi", 1), NSInvalidArgumentException);
  // The missing argument is caught when the invocation is built, before anything is sent.
  EXPECT_RAISES(NSInvocation(greeter, greet, "hi"), NSInvalidArgumentException);
}

TEST(Format, FillsEveryConversionAndRefusesAMismatch) {
  EXPECT_EQ(NSString::stringWithFormat("%@|%s|%@|%C|100%%", "é", std::string("s"), nullptr, u'ß'),
            "é|s|(null)|ß|100%");
  // Arguments are fitted to the conversion's size: 0xFFFC is 65532, which as a 16-bit signed
  // number is 65532 - 65536 = -4, and -2 shows as 32 bits.
  EXPECT_EQ(NSString::stringWithFormat("%02lld %hd %lu 0x%08x %.2f", 7, 0xFFFC, UINT64_MAX, -2, 1.5),
            "07 -4 18446744073709551615 0xfffffffe 1.50");
  EXPECT_RAISES(NSString::stringWithFormat("%@", 1), NSInvalidArgumentException);
  EXPECT_RAISES(NSString::stringWithFormat("%d %d", 1), NSInvalidArgumentException);
  EXPECT_RAISES(NSString::stringWithFormat("%n", 1), NSInvalidArgumentException);
}

template <class T>
std::string printed(const char* format, T value) {
  // The first call only measures, and its result leaves out the final NUL. The second passes
  // size() + 1 so that the NUL lands on the string's own terminator instead of cutting off the
  // last character.
  std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, format, value)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, value);
  return text;
}

/// Gives the calling thread a decimal point that is neither "." nor one byte long, for as long as it
/// lives. Empty when the system cannot make such a locale.
class ForeignDecimalPoint {
 public:
  ForeignDecimalPoint() {
    _folder.write("point.def",
                  "LC_NUMERIC\ndecimal_point \"<U066B>\"\nthousands_sep \"\"\ngrouping -1\n"
                  "END LC_NUMERIC\n");
    // Warnings for the categories that the source leaves out make the status 1; the locale is made.
    test::ChildProcess(
        {"localedef", "-c", "-i", _folder / "point.def", "-f", "UTF-8", _folder / "point.UTF-8"})
        .wait();
    // LOCPATH matters only while newlocale looks for the files, so it is set just for the rest of
    // this constructor.
    const test::ScopedVariable path("LOCPATH", _folder.path().c_str());
#if defined(__SANITIZE_ADDRESS__)
    // The C library keeps, for good, the search path that it makes of LOCPATH for a new locale.
    const __lsan::ScopedDisabler keptForGood;
#endif
    _locale = newlocale(LC_NUMERIC_MASK, "point.UTF-8", nullptr);
    if (_locale) _previous = uselocale(_locale);
  }
  // A copy would free the same locale twice.
  ForeignDecimalPoint(const ForeignDecimalPoint&) = delete;
  ForeignDecimalPoint& operator=(const ForeignDecimalPoint&) = delete;
  ~ForeignDecimalPoint() {
    if (!_locale) return;
    // The thread must leave the locale before it is freed. uselocale acts on the calling thread
    // alone, so the object has to be destroyed on the thread that made it.
    uselocale(_previous);
    freelocale(_locale);
  }

  explicit operator bool() const { return _locale != nullptr; }

 private:
  test::ScratchFolder _folder;
  locale_t _locale = nullptr;
  locale_t _previous = nullptr;
};

TEST(Format, WritesAConversionWholeHoweverLongItsWidthOrPrecision) {
  // 1e300 has 301 digits before the point, so the length is 301 + 1 + 400 = 702.
  EXPECT_EQ(NSString::stringWithFormat("%.400f", 1e300)->length(), 702U);
  // The 510, 511 and 512 rows stand at the edge of the room that a conversion is first given.
  const std::pair<const char*, double> reals[] = {
      {"%.400f", 1e300},   {"%+.320f", -1.7976931348623157e308},
      {"%.600e", 1.0 / 3}, {"%.800g", 1e-300},
      {"%-700.2f", 1.5},   {"%0700.1e", -2.5},
      {"%510.1f", 1.5},    {"%511.1f", -1.5},
      {"%-512.3g", 0.25},  {"%.3f", 2.0 / 3},
  };
  std::vector<std::string> inC;
  for (const auto& [format, value] : reals) {
    // Kept for the last loop, where printed() would itself write the foreign point.
    inC.push_back(printed(format, value));
    EXPECT_EQ(NSString::stringWithFormat(format, value), inC.back()) << format;
  }
  const std::pair<const char*, long> integers[] = {
      {"%0700ld", -42}, {"%.600ld", 7}, {"%-900lx", 255}, {"%510ld", 1}, {"%511ld", -1}, {"%-512lu", 9},
  };
  for (const auto& [format, value] : integers) {
    EXPECT_EQ(NSString::stringWithFormat(format, value), printed(format, value)) << format;
  }

  // A locale of the host's changes nothing: each real reads as it did above.
  const ForeignDecimalPoint foreign;
  if (!foreign) GTEST_SKIP() << "localedef could not make a locale with another decimal point";
  // Proves that the locale is in force for printf; without this the loop below could pass without
  // testing anything.
  ASSERT_EQ(printed("%.1f", 1.5), "1\u066B5");
  for (std::size_t row = 0; row < std::size(reals); ++row) {
    const auto& [format, value] = reals[row];
    EXPECT_EQ(NSString::stringWithFormat(format, value), inC[row]) << format << " with another point";
  }
}

}  // namespace
}  // namespace zv
