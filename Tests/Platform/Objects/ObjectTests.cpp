#include <cstdio>
#include <thread>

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
    EXPECT_EQ(NSArray::array({&greeter})->count(), 1U);
    EXPECT_EQ(weak.lock().get(), &greeter);
  }
  EXPECT_FALSE(weak.lock());
}

TEST(Ref, AWeakHandleRacesSafelyWithTheLastOwner) {
  for (int round = 0; round < 500; ++round) {
    auto text = make<NSMutableString>(u"still here");
    const Weak<NSString> weak = text;
    std::jthread owner([last = std::move(text)]() mutable { last = nullptr; });
    while (const auto alive = weak.lock()) ASSERT_EQ(alive, "still here");
  }
}

TEST(Ref, FreesAChainOfAMillionOwnersWithABoundedStack) {
  Ref<NSObject> chain = make<Greeter>();
  const Weak<NSObject> innermost = chain;
  for (int i = 0; i < 1'000'000; ++i) chain = NSArray::array({chain});
  chain = nullptr;
  EXPECT_FALSE(innermost.lock());
}

TEST(Selector, RefusesTheWrongTargetArgumentsAndResult) {
  const auto greeter = make<Greeter>();
  const Selector greet = ZV_SELECTOR(Greeting, greet);
  EXPECT_EQ(greet.sendTo<Ref<NSString>>(greeter, nullptr, 1), "(null) x1");

  EXPECT_RAISES(greet.sendTo("a string", "hi", 1), NSInvalidArgumentException);
  EXPECT_RAISES(greet.sendTo(nullptr, "hi", 1), NSInvalidArgumentException);
  EXPECT_RAISES(greet.sendTo(greeter, "hi"), NSInvalidArgumentException);
  EXPECT_RAISES(greet.sendTo(greeter, "hi", 1.0), NSInvalidArgumentException);
  EXPECT_RAISES(greet.sendTo(greeter, NSNumber::numberWithInt(1), 1), NSInvalidArgumentException);
  EXPECT_RAISES(greet.sendTo<int>(greeter, "hi", 1), NSInvalidArgumentException);
  EXPECT_RAISES(NSInvocation(greeter, greet, "hi"), NSInvalidArgumentException);
}

TEST(Format, FillsEveryConversionAndRefusesAMismatch) {
  EXPECT_EQ(NSString::stringWithFormat("%@|%s|%@|%C|100%%", "é", std::string("s"), nullptr, u'ß'),
            "é|s|(null)|ß|100%");
  EXPECT_EQ(NSString::stringWithFormat("%02lld %hd %lu 0x%08x %.2f", 7, 0xFFFC, UINT64_MAX, -2, 1.5),
            "07 -4 18446744073709551615 0xfffffffe 1.50");
  EXPECT_RAISES(NSString::stringWithFormat("%@", 1), NSInvalidArgumentException);
  EXPECT_RAISES(NSString::stringWithFormat("%d %d", 1), NSInvalidArgumentException);
  EXPECT_RAISES(NSString::stringWithFormat("%n", 1), NSInvalidArgumentException);
}

template <class T>
std::string printed(const char* format, T value) {
  std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, format, value)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, value);
  return text;
}

TEST(Format, WritesAConversionWholeHoweverLongItsWidthOrPrecision) {
  EXPECT_EQ(NSString::stringWithFormat("%.400f", 1e300)->length(), 702U);
  const std::pair<const char*, double> reals[] = {
      {"%.400f", 1e300},   {"%+.320f", -1.7976931348623157e308},
      {"%.600e", 1.0 / 3}, {"%.800g", 1e-300},
      {"%-700.2f", 1.5},   {"%0700.1e", -2.5},
  };
  for (const auto& [format, value] : reals) {
    EXPECT_EQ(NSString::stringWithFormat(format, value), printed(format, value)) << format;
  }
  const std::pair<const char*, long> integers[] = {{"%0700ld", -42}, {"%.600ld", 7}, {"%-900lx", 255}};
  for (const auto& [format, value] : integers) {
    EXPECT_EQ(NSString::stringWithFormat(format, value), printed(format, value)) << format;
  }
}

}  // namespace
}  // namespace zv
