#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSNull.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Source/Core/Formatters/NSUserDefaults+ZVExtensions.h"

namespace zv {
namespace {

TEST(UserDefaultsHelpers, ValuesOfAnotherApplicationStayApartFromOurOwn) {
  NSUserDefaults defaults;
  const char* other = "org.example.apart";
  setBool(defaults, true, "flag", other);
  setInteger(defaults, -5'000'000'000, "count", other);
  setCGFloat(defaults, 2.5, "width", other);
  setCGFloat(defaults, 7.25, "width");
  ASSERT_TRUE(synchronizeInApplicationID(defaults, other));

  EXPECT_TRUE(boolForKey(defaults, "flag", other));
  EXPECT_EQ(integerForKey(defaults, "count", other), -5'000'000'000);
  EXPECT_EQ(CGFloatForKey(defaults, "width", other), 2.5);
  EXPECT_EQ(CGFloatForKey(defaults, "width"), 7.25);
  EXPECT_EQ(defaults.objectForKey("flag"), nullptr);

  removeObjectForKey(defaults, "width", other);
  EXPECT_EQ(objectForKey(defaults, "width", other), nullptr);
  EXPECT_EQ(CGFloatForKey(defaults, "width", other), 0);
}

TEST(UserDefaultsHelpers, OnlyTheRealReadersTakeAString) {
  NSUserDefaults defaults;
  const char* other = "org.example.kinds";
  setObject(defaults, "1.5", "text", other);
  setObject(defaults, NSArray::array({"1"}), "list", other);
  defaults.setObject("3.5", "text");

  EXPECT_FALSE(boolForKey(defaults, "text", other));
  EXPECT_EQ(integerForKey(defaults, "text", other), 0);
  EXPECT_EQ(CGFloatForKey(defaults, "text", other), 1.5);
  EXPECT_EQ(CGFloatForKey(defaults, "text"), 3.5);
  EXPECT_EQ(CGFloatForKey(defaults, "list", other), 0);
}

TEST(UserDefaultsHelpers, OnlyPropertyListClassesAreStored) {
  NSUserDefaults defaults;
  const char* other = "org.example.refusals";
  setObject(defaults, "kept", "key", other);
  for (const Ref<NSObject>& value : {Ref<NSObject>(), Ref<NSObject>(NSNull::null())}) {
    EXPECT_EQ(test::raisedBy([&] { setObject(defaults, value, "key", other); }),
              "NSObjectInaccessibleException: object must be a property list object in order for it to be "
              "placed in user defaults");
  }
  EXPECT_EQ(objectForKey(defaults, "key", other), "kept");

  const auto mixed = NSArray::array({NSNull::null()});
  setObject(defaults, mixed, "key", other);
  EXPECT_EQUAL_OBJECTS(objectForKey(defaults, "key", other), mixed);
}

TEST(UserDefaultsHelpers, KeyRepeatSettingsBecomeSeconds) {
  constexpr double kNever = std::numeric_limits<double>::max();
  const auto ticks = NSNumber::numberWithInt;
  const struct {
    Ref<NSNumber> initial, repeat;
    double delay, interval;
  } cases[] = {
      {ticks(25), ticks(2), 0.375, 0.03},
      {ticks(0), ticks(0), 0, 0},
      {ticks(300000), ticks(2), kNever, kNever},
      {nullptr, nullptr, 0.525, 0.09},
  };
  NSUserDefaults defaults;
  for (const auto& each : cases) {
    defaults.setObject(each.initial, "InitialKeyRepeat");
    defaults.setObject(each.repeat, "KeyRepeat");
    EXPECT_EQ(initialKeyRepeatRate(defaults), each.delay);
    EXPECT_EQ(keyRepeatRate(defaults), each.interval);
  }
}

TEST(UserDefaultsHelpers, SeparatorsFollowTheUsersLocale) {
  const struct {
    const char* locale;
    unichar date, time;
  } cases[] = {{"en_US", '/', ':'}, {"de_DE", '.', ':'}, {"ja_JP", '/', ':'},
               {"sv_SE", '-', ':'}, {"fi_FI", '.', '.'}, {"fr_CA", '-', ' '}};
  const NSUserDefaults defaults;
  for (const auto& each : cases) {
    const test::ScopedVariable locale("LC_ALL", each.locale);
    EXPECT_EQ(dateFormatterSeparatorCharacter(defaults), each.date) << each.locale;
    EXPECT_EQ(timeFormatterSeparatorCharacter(defaults), each.time) << each.locale;
  }
}

}  // namespace
}  // namespace zv
