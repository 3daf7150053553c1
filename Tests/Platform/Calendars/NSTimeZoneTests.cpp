/*
 * Checks how a zone is found: by a name inside the zone folder, by a fixed offset, or from the
 * environment. The tests build small zone folders from the system's own files and point TZDIR or
 * TZ at them, so they need the zone database under /usr/share/zoneinfo. Names that lead elsewhere,
 * and files that are no complete zone, must give null.
 */
#include <filesystem>

#include "Tests/Support/Dates.h"
#include "Tests/Support/Testing.h"

namespace zv {
namespace {

using namespace std::string_literals;
using test::gmtDate;

std::string zoneFile(const std::string& name) { return test::contentsOfFile("/usr/share/zoneinfo/" + name); }

TEST(NSTimeZone, ANameNeverReachesOutsideTheZoneFolder) {
  const test::ScratchFolder scratch;
  // This is a valid zone outside the folder, so when it is refused the reason is its place and not
  // its content.
  const std::string outside = scratch.write("Outside", zoneFile("Asia/Tokyo"));
  scratch.write("zones/Asia/Inside", zoneFile("Asia/Tokyo"));
  scratch.write("zones/Cut", zoneFile("Asia/Tokyo").substr(0, 100));
  scratch.write("zones/Text", "This is no zone.");
  std::filesystem::create_symlink("Asia/Inside", scratch / "zones/Alias");
  std::filesystem::create_symlink(outside, scratch / "zones/Escape");
  const test::ScopedVariable folder("TZDIR", (scratch / "zones").c_str());

  // A link is followed as long as it ends inside the folder.
  for (const char* name : {"Asia/Inside", "Alias"}) {
    EXPECT_EQ(NSTimeZone::timeZoneWithName(name)->secondsFromGMT(), 9 * 3600) << name;
  }
  // The s suffix keeps the zero byte inside the name. As a plain C string that name would end at
  // "Asia/Inside" and be found.
  for (const std::string& name : {"../Outside"s, "Asia/../../Outside"s, outside, "file:" + outside, "Escape"s,
                                  "Asia/Inside\0x"s, "Asia"s, ""s, "Cut"s, "Text"s, "libc:localtime"s}) {
    EXPECT_EQ(NSTimeZone::timeZoneWithName(name), nullptr) << name;
  }
}

TEST(NSTimeZone, AFixedZoneIsFoundAgainByItsName) {
  // Seconds appear in the name only where the offset has some: 19800 is 5 hours 30 minutes, so
  // +0530, while -45 needs -000045.
  const std::pair<NSInteger, const char*> cases[] = {
      {0, "GMT"}, {19800, "GMT+0530"}, {-28800, "GMT-0800"}, {-45, "GMT-000045"}, {86399, "GMT+235959"}};
  for (const auto& [offset, name] : cases) {
    const auto zone = NSTimeZone::timeZoneForSecondsFromGMT(offset);
    EXPECT_EQ(zone->name(), name);
    EXPECT_EQ(zone->secondsFromGMT(), offset);
    EXPECT_EQ(zone->nextDaylightSavingTimeTransitionAfterDate(NSDate::distantPast()), nullptr);
    EXPECT_EQUAL_OBJECTS(NSTimeZone::timeZoneWithName(name), zone);
  }
  // Offsets stop short of a whole day, and 86399 above is the last one on the other side.
  EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(-86400), nullptr);
}

TEST(NSTimeZone, TheDefaultZoneFollowsTheEnvironmentUntilOneIsSet) {
  const test::ScratchFolder scratch;
  const std::string copy = scratch.write("copy", zoneFile("Asia/Tokyo"));
  std::filesystem::create_symlink("/usr/share/zoneinfo/Asia/Tokyo", scratch / "link");
  // A link into the system's folder is traced back to the zone's name, while a copy has only its
  // path for a name. In "JST-9" the POSIX sign counts westwards, so -9 means nine hours ahead of
  // GMT.
  const std::pair<std::string, std::string> cases[] = {{"Asia/Tokyo", "Asia/Tokyo"},
                                                       {":Asia/Tokyo", "Asia/Tokyo"},
                                                       {scratch / "link", "Asia/Tokyo"},
                                                       {copy, copy},
                                                       {"JST-9", "GMT+0900"}};
  for (const auto& [setting, name] : cases) {
    const test::ScopedVariable variable("TZ", setting.c_str());
    EXPECT_EQ(NSTimeZone::defaultTimeZone()->name(), name);
    EXPECT_EQ(NSTimeZone::defaultTimeZone()->secondsFromGMT(), 9 * 3600) << setting;

    // This is declared after the first checks and ends with each round, so the next setting of TZ
    // is seen again.
    const test::ScopedDefaultZone chosen("Europe/Berlin");
    EXPECT_EQ(NSTimeZone::defaultTimeZone()->name(), "Europe/Berlin");
  }
  // A variable that is set but empty means GMT, not the system's zone.
  const test::ScopedVariable empty("TZ", "");
  EXPECT_EQ(NSTimeZone::defaultTimeZone()->name(), "GMT");
}

TEST(NSTimeZone, TransitionsGoOnAfterTheLastOneInTheFile) {
  const auto berlin = NSTimeZone::timeZoneWithName("Europe/Berlin");
  // 27 March 2050 is the last Sunday of that month, when the European rule changes clocks at 01:00
  // GMT.
  const auto spring = berlin->nextDaylightSavingTimeTransitionAfterDate(gmtDate(2050, 1, 1));
  EXPECT_EQUAL_OBJECTS(spring, gmtDate(2050, 3, 27, 1));
  EXPECT_EQ(berlin->secondsFromGMTForDate(spring), 7200);
  // The search starts at a transition and must give the one after it, not the same one again.
  EXPECT_EQUAL_OBJECTS(berlin->nextDaylightSavingTimeTransitionAfterDate(spring), gmtDate(2050, 10, 30, 1));
}

}  // namespace
}  // namespace zv
