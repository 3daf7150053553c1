/*
 * Checks how environment variables are read and how they choose the current locale.
 */
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Calendars/NSLocale.h"
#include "ZVFoundation/Platform/Machine/NSProcessInfo.h"

namespace zv {
namespace {

TEST(Environment, ANullNameReadsNoVariable) {
  const test::ScopedVariable set("ZV_SET", "value");
  const test::ScopedVariable empty("ZV_EMPTY", "");
  const auto& info = NSProcessInfo::processInfo();
  EXPECT_EQ(info.environmentVariable("ZV_SET"), "value");
  // An empty variable reads as null, just like a null name.
  EXPECT_EQ(info.environmentVariable("ZV_EMPTY"), nullptr);
  EXPECT_EQ(info.environmentVariable(nullptr), nullptr);

  // LC_ALL outranks LC_TIME and LANG, so a value from the host would hide the difference between
  // the two calls below.
  const test::ScopedVariable all("LC_ALL", nullptr);
  const test::ScopedVariable time("LC_TIME", "fr_FR.UTF-8");
  const test::ScopedVariable language("LANG", "de_DE.UTF-8");
  EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "fr_FR");
  EXPECT_EQ(NSLocale::currentLocale(nullptr)->localeIdentifier(), "de_DE");
}

}  // namespace
}  // namespace zv
