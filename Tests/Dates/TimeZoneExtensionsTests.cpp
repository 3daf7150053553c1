/*
 * Compares the periods read from a time zone's data with a second source: the C library for
 * installed zone files, and hand-made bytes for the odd cases. Helpers build small zone files,
 * list the real ones and compare single instants. The comparison goes through the process-wide TZ
 * and TZDIR variables, so both sides must be pointed at the same file before either is asked. The
 * other tests cover damaged data, zones without a table, the sorted list of zones and the notice
 * of a new default zone.
 */
#include <ctime>
#include <filesystem>
#include <set>

#include "Tests/Support/Dates.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Calendars/NSDateFormatter.h"
#include "ZVFoundation/Platform/Scheduling/NSNotificationCenter.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Source/Dates/NSTimeZone+ZVExtensions.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::gmtDate;

constexpr const char* kZoneFolder = "/usr/share/zoneinfo";

/// Berlin's rules with other data.
struct ZoneWithData : NSTimeZone {
  // The base is a real Berlin zone, so its rules still answer where `bytes` yields no table.
  explicit ZoneWithData(std::string bytes)
      : NSTimeZone(timeZoneWithName("Europe/Berlin")), bytes(std::move(bytes)) {}
  Ref<NSData> data() const override { return NSData::dataWithBytes(bytes); }

  // Open to the tests, which change it on a living zone and expect the next call to read the new
  // bytes.
  std::string bytes;
};

/// Two transitions: to "A\xff" in daylight saving at -1, and to "B", which lacks its NUL, at 256.
const std::string kSmallZone = std::string(32, '?') + "\0\0\0\2\0\0\0\2\0\0\0\4"s  // 32: counts
                               + "\xff\xff\xff\xff\0\0\1\0"s                       // 44: times
                               + "\1\0"s                                           // 52: type indexes
                               + "\xff\xff\xff\xc4\0\3\0\0\0\x3c\1\0"s             // 54: types
                               + "A\xff\0B"s;                                      // 66: designations

// Writes the low 32 bits with the highest byte first, as zone files hold their numbers: 1'000'000
// is 0x000F4240 and becomes the bytes 00 0F 42 40.
std::string bigEndian32(std::int64_t value) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
  return bytes;
}

/// A zone file of version 1 with a type for each designation index: type i lies i minutes east of
/// GMT and holds from i million seconds after 1970 on, type 0 before that.
std::string zoneFileOfTypes(const std::vector<int>& designationIndexes, const std::string& designations) {
  const auto count = std::ssize(designationIndexes);
  std::string times;
  std::string typeIndexes;
  std::string types;
  for (int type = 0; type < count; ++type) {
    // Type 0 needs no transition because it holds before the first one, so there is one time and
    // one type index fewer than there are types.
    if (type > 0) times += bigEndian32(type * 1'000'000);
    if (type > 0) typeIndexes += static_cast<char>(type);
    // A type takes six bytes: the offset in seconds, a daylight flag of 0 and the index of its
    // name. An index above 127 becomes a negative char where char is signed, yet its byte stays
    // right: 198 is stored as 0xC6.
    types += bigEndian32(type * 60) + '\0' + static_cast<char>(designationIndexes[type]);
  }
  // The header takes 44 bytes: the magic, 28 zero bytes that include version 1 and three empty
  // counts, then the counts of times, types and designation bytes. The body must keep this order,
  // since nothing in the file says where a part begins.
  return "TZif" + std::string(28, '\0') + bigEndian32(count - 1) + bigEndian32(count) +
         bigEndian32(std::ssize(designations)) + times + typeIndexes + types + designations;
}

/// The names that a zone file of `zoneFileOfTypes` gives its types, in the order of their periods.
std::vector<std::string> namesOfTypes(const std::vector<int>& designationIndexes,
                                      const std::string& designations) {
  std::vector<std::string> names;
  // A name runs from its index to the next NUL, so index 4 of LONGNAME yields NAME.
  for (const int index : designationIndexes) names.emplace_back(designations.c_str() + index);
  return names;
}

std::vector<std::string> abbreviationsOf(const Ref<NSArray>& table) {
  std::vector<std::string> abbreviations;
  for (const auto& period : table) {
    const auto abbreviation =
        cast<NSDictionary>(period)->objectForKey<NSString>(ZVTimeZonePeriodAbbreviation);
    abbreviations.push_back(abbreviation ? abbreviation->UTF8String() : "(none)");
  }
  return abbreviations;
}

Ref<NSDate> startOf(const Ref<NSObject>& period) {
  return cast<NSDictionary>(period)->objectForKey<NSDate>(ZVTimeZonePeriodStartDate);
}

Ref<NSDate> dateAt(std::time_t time) {
  return NSDate::dateWithTimeIntervalSince1970(static_cast<NSTimeInterval>(time));
}

std::vector<std::string> namesOfAllZoneFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(kZoneFolder)) {
    const std::string name = entry.path().lexically_relative(kZoneFolder);
    // Without a slash the second prefix covers the folder posix and the file posixrules alike.
    const bool isCopy = name.starts_with("right/") || name.starts_with("posix") || name == "localtime";
    // Directories are ruled out before contents are read, and the magic keeps out the tables and
    // other texts that lie among the zones.
    if (!isCopy && entry.is_regular_file() && test::contentsOfFile(entry.path()).starts_with("TZif")) {
      names.push_back(name);
    }
  }
  return names;
}

// Answers for the zone that the last `tzset` took from TZ, so the caller must have set both first.
std::tm localTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

/// The C library's changes of offset, found without the zone's own word for where they are.
std::set<std::time_t> offsetChanges(std::time_t from, std::time_t to) {
  // A change shows when the offsets at both ends of a step differ. Two changes within 20 days that
  // cancel each other stay unseen here, which is why the caller adds the zone's own starts.
  constexpr std::time_t kStep = 20 * 86400;
  std::set<std::time_t> changes;
  for (std::time_t time = from; time < to; time += kStep) {
    std::time_t low = time;
    std::time_t high = time + kStep;
    const long offset = localTime(low).tm_gmtoff;
    if (localTime(high).tm_gmtoff == offset) continue;
    // The old offset holds at `low` and another at `high` throughout, so once they are a second
    // apart `high` is the first second of the new offset. A step of 1,728,000 seconds takes at
    // most 21 halvings.
    while (high - low > 1) {
      const std::time_t middle = low + (high - low) / 2;
      (localTime(middle).tm_gmtoff == offset ? low : high) = middle;
    }
    changes.insert(high);
  }
  return changes;
}

void expectPeriodAgrees(const Ref<NSTimeZone>& zone, std::time_t time) {
  const std::tm local = localTime(time);
  const auto period = periodForDate(zone, dateAt(time));
  ASSERT_EQ(period->objectForKey<NSNumber>(ZVTimeZonePeriodGMTOffset)->intValue(), local.tm_gmtoff);
  ASSERT_EQ(period->objectForKey<NSNumber>(ZVTimeZonePeriodIsDST)->boolValue(), local.tm_isdst > 0);
  ASSERT_EQ(period->objectForKey<NSString>(ZVTimeZonePeriodAbbreviation), local.tm_zone);
}

void expectCalendarAgrees(const NSCalendar& calendar, const NSDateFormatter& formatter, std::time_t time) {
  constexpr NSCalendarUnit kUnits = NSYearCalendarUnit | NSMonthCalendarUnit | NSDayCalendarUnit |
                                    NSHourCalendarUnit | NSMinuteCalendarUnit | NSSecondCalendarUnit;
  const std::tm local = localTime(time);
  const auto components = calendar.components(kUnits, dateAt(time));
  ASSERT_EQ(components->fields(), (DateFields{.year = local.tm_year + 1900,
                                              .month = local.tm_mon + 1,
                                              .day = local.tm_mday,
                                              .hour = local.tm_hour,
                                              .minute = local.tm_min,
                                              .second = local.tm_sec}));

  // A repeated time leads back to its first occurrence.
  const auto back = calendar.dateFromComponents(components);
  ASSERT_LE(back->timeIntervalSince1970(), time);
  // Together with the line above this pins the first occurrence: in Berlin on 25 October 2009 both
  // 00:30 and 01:30 GMT read 02:30, and the second must lead back to the first.
  ASSERT_EQ(calendar.components(kUnits, back)->fields(), components->fields());

  char text[32];
  std::strftime(text, sizeof text, "%F %T", &local);
  ASSERT_EQ(formatter.stringFromDate(dateAt(time)), text);
}

void expectAgreementWithCLibrary(const std::string& name) {
  // The colon keeps a name such as EST5EDT from being taken for a POSIX rule written out; the C
  // library reads what follows as a file name.
  const test::ScopedVariable variable("TZ", (':' + name).c_str());
  // `localtime_r` need not look at TZ itself, so without this call it could still answer for the
  // zone before.
  tzset();
  const auto zone = NSTimeZone::timeZoneWithName(name);
  ASSERT_TRUE(zone && periods(zone)) << name;
  const auto calendar = test::calendarIn(name.c_str());
  NSDateFormatter formatter;
  formatter.setDateFormat("y-MM-dd HH:mm:ss");

  // `offsetChanges` probes less than 20 days past this, before 9 January 2038, and so stays within
  // signed 32-bit times, which end on 19 January 2038.
  const auto end = static_cast<std::time_t>(gmtDate(2037, 12, 20)->timeIntervalSince1970());
  auto transitions = offsetChanges(0, end);
  // Gives even a zone without changes something to check: times 0 and 1 and the last two seconds.
  // Later starts enter only above 0, so the second before a transition is never negative.
  transitions.insert({1, end});
  for (const auto& period : periods(zone)) {
    const auto start = static_cast<std::time_t>(startOf(period)->timeIntervalSince1970());
    if (start > 0 && start < end) transitions.insert(start);
  }
  for (const std::time_t transition : transitions) {
    // The last second of the old period and the first of the new one, so a border that is off by
    // one second shows.
    for (const std::time_t time : {transition - 1, transition}) {
      SCOPED_TRACE(name + " at " + std::to_string(time));
      ASSERT_EQ(zone->secondsFromGMTForDate(dateAt(time)), localTime(time).tm_gmtoff);
      // A fatal failure leaves only the helper in which it happens, so it must be passed on here
      // to end the work on this zone.
      ASSERT_NO_FATAL_FAILURE(expectPeriodAgrees(zone, time));
      ASSERT_NO_FATAL_FAILURE(expectCalendarAgrees(*calendar, formatter, time));
    }
  }
}

TEST(TimeZonePeriods, EveryZoneAgreesWithTheCLibraryAroundEveryTransition) {
  const auto names = namesOfAllZoneFiles();
  // Keeps the test from passing on a folder with hardly any zones in it.
  ASSERT_GT(names.size(), 400);
  for (const auto& name : names) expectAgreementWithCLibrary(name);
}

TEST(TimeZonePeriods, AFileWithAnEmptyVersion1BlockHasThemToo) {
  const std::string file = test::contentsOfFile(kZoneFolder + "/Europe/Berlin"s);
  // Keeps the magic, version and reserved bytes, 20 in all, and sets four counts to zero and those
  // of types and designation bytes to one. The 7 zero bytes are that one type of 6 bytes and its
  // empty name.
  const std::string emptyBlock =
      file.substr(0, 20) + std::string(16, '\0') + "\0\0\0\1\0\0\0\1"s + std::string(7, '\0');
  const test::ScratchFolder scratch;
  // Searching from 1 skips the magic at the start and finds the second header, which files of
  // version 2 and later have. Without one, `substr` would throw.
  scratch.write("Slim", emptyBlock + file.substr(file.find("TZif", 1)));
  const test::ScopedVariable folder("TZDIR", scratch.path().c_str());
  expectAgreementWithCLibrary("Slim");
}

TEST(TimeZonePeriods, ATableHoldsWhatTheDataSays) {
  const auto zone = make<ZoneWithData>(kSmallZone);
  // No abbreviation is expected, because \xff is not UTF-8; the other values of the period stay.
  const auto first = NSDictionary::dictionary({{ZVTimeZonePeriodStartDate, dateAt(-1)},
                                               {ZVTimeZonePeriodGMTOffset, NSNumber::numberWithInt(60)},
                                               {ZVTimeZonePeriodIsDST, NSNumber::numberWithBool(true)}});
  const auto second = NSDictionary::dictionary({{ZVTimeZonePeriodStartDate, dateAt(256)},
                                                {ZVTimeZonePeriodGMTOffset, NSNumber::numberWithInt(-60)},
                                                {ZVTimeZonePeriodIsDST, NSNumber::numberWithBool(false)},
                                                {ZVTimeZonePeriodAbbreviation, "B"}});
  EXPECT_EQUAL_OBJECTS(periods(zone), NSArray::array({first, second}));
  EXPECT_EQ(periods(zone), periods(make<ZoneWithData>(kSmallZone)));
  EXPECT_EQ(cast<NSCalendarDate>(startOf(periods(zone)->lastObject()))->timeZone()->name(), "GMT");

  // Time -2 lies before the first transition and still gets the first period, whose start is then
  // later than the date asked for. 255 and 256 are the two sides of the second transition.
  for (const auto& [time, period] : {std::pair{-2, first}, {255, first}, {256, second}, {9999, second}}) {
    EXPECT_EQUAL_OBJECTS(periodForDate(zone, dateAt(time)), period) << time;
    EXPECT_EQUAL_OBJECTS(previousDaylightSavingsTimeTransitionBeforeDate(zone, dateAt(time)),
                         startOf(period));
  }
}

TEST(TimeZonePeriods, ManyTypesNeverTakeEachOthersNames) {
  constexpr int kTypes = 100;
  std::string suffixes;
  for (int i = 0; i < 3 * kTypes; ++i) suffixes += static_cast<char>('A' + i % 26);
  suffixes += '\0';
  std::vector<int> longestFirst;
  // Index 2 * type leaves 300 - 2 * type letters before the NUL, so the names shrink from 300
  // letters to 102.
  for (int type = 0; type < kTypes; ++type) longestFirst.push_back(2 * type);
  const std::vector<int> shortestFirst(longestFirst.rbegin(), longestFirst.rend());

  // Stored one after another with their NULs, names of 102, 104, 106 and 108 letters would begin
  // at 0, 103, 208 and 315, but a type has a single byte for that index.
  struct Case {
    const char* name;
    std::vector<int> designationIndexes;
    std::string designations;
    bool fits;
  };
  // A hundred types of one name fit once the name is shared. A hundred distinct names fit the file
  // only as the ends of one another: met longest first they still do, shortest first they no longer
  // fit into data of version 1, and then the periods are right or there are none.
  const Case cases[] = {{"Alike", std::vector(kTypes, 0), "LONGNAME\0"s, true},
                        {"LongestFirst", longestFirst, suffixes, true},
                        {"ShortestFirst", shortestFirst, suffixes, false}};
  const test::ScratchFolder scratch;
  for (const auto& [name, indexes, designations, fits] : cases) {
    scratch.write(name, zoneFileOfTypes(indexes, designations));
  }
  const test::ScratchFolder other;
  // Without the first index each name moves to the type before it and the last transition goes,
  // while the remaining types keep their offsets.
  other.write("ShortestFirst", zoneFileOfTypes({shortestFirst.begin() + 1, shortestFirst.end()}, suffixes));
  const auto zoneIn = [](const test::ScratchFolder& folder, const char* name) {
    const test::ScopedVariable variable("TZDIR", folder.path().c_str());
    return NSTimeZone::timeZoneWithName(name);
  };

  for (const auto& [name, indexes, designations, fits] : cases) {
    const auto table = periods(zoneIn(scratch, name));
    EXPECT_TRUE(table || !fits) << name;
    if (table) {
      EXPECT_EQ(abbreviationsOf(table), namesOfTypes(indexes, designations)) << name;
    }
  }
  // Zones of one name whose rules differ stay apart, with data or without.
  EXPECT_FALSE(zoneIn(scratch, "ShortestFirst")->isEqual(zoneIn(other, "ShortestFirst")));
}

TEST(TimeZonePeriods, AZoneWithoutTransitionsHasOnePeriodFromTheDistantPast) {
  const auto zone = NSTimeZone::timeZoneForSecondsFromGMT(-9000);
  ASSERT_EQ(periods(zone)->count(), 1);
  EXPECT_EQ(
      periodForDate(zone, NSDate::date())->objectForKey<NSNumber>(ZVTimeZonePeriodGMTOffset)->intValue(),
      -9000);
  // The single period starts in the distant past, so there is a previous transition to report
  // although the zone never changes.
  EXPECT_EQUAL_OBJECTS(previousDaylightSavingsTimeTransition(zone), NSDate::distantPast());
}

TEST(TimeZonePeriods, DamagedDataGivesNilAndIsReadAgain) {
  const auto zone = make<ZoneWithData>("");
  for (std::size_t length = 0; length < kSmallZone.size(); ++length) {
    zone->bytes = kSmallZone.substr(0, length);
    EXPECT_EQ(periods(zone), nullptr) << length;
  }
  // Negative and huge counts, no types, times out of order, and each index one too far.
  const std::pair<std::size_t, char> damages[] = {
      {32, '\x80'}, {32, '\x7f'}, {36, '\x7f'}, {39, 0}, {40, '\xff'}, {44, 1}, {52, 2}, {58, 2}, {59, 4}};
  // Positions are those of `kSmallZone`. A 1 at 44 makes the first time 0x01FFFFFF, later than the
  // second at 256, and the 2 at 58 is a daylight flag that is neither 0 nor 1.
  for (const auto& [position, byte] : damages) {
    zone->bytes = kSmallZone;
    zone->bytes[position] = byte;
    EXPECT_EQ(periodForDate(zone, NSDate::date()), nullptr) << position;
  }
  // The same object must answer once its bytes are whole, so a failure may not be remembered.
  zone->bytes = kSmallZone;
  EXPECT_NE(periods(zone), nullptr);
}

TEST(TimeZonePeriods, WithoutATableThePreviousTransitionIsSearchedFor) {
  // No bytes means no table, but Berlin's rules can still be searched. A date that falls on a
  // transition gets that transition itself, and one with none before it gets nil.
  const auto zone = make<ZoneWithData>("");
  const std::pair<Ref<NSDate>, Ref<NSDate>> cases[] = {{gmtDate(2009, 5, 12), gmtDate(2009, 3, 29, 1)},
                                                       {gmtDate(2009, 3, 29, 1), gmtDate(2009, 3, 29, 1)},
                                                       {gmtDate(1800, 1, 1), nullptr}};
  for (const auto& [date, previous] : cases) {
    EXPECT_EQUAL_OBJECTS(previousDaylightSavingsTimeTransitionBeforeDate(zone, date), previous);
  }
}

TEST(TimeZoneLists, HoldEachZoneOnceFromWestToEast) {
  const test::ScratchFolder scratch;
  const auto install = [&](const char* name, const char* rules) {
    scratch.write(name, test::contentsOfFile(kZoneFolder + "/"s + rules));
  };
  for (const char* name : {"Asia/Zed", "Asia/alpha", "posix/Copy"}) install(name, "Asia/Tokyo");
  for (const char* name : {"US/Hawaii", "US/list.tab", "US/VERSION"}) install(name, "Pacific/Honolulu");
  install("GMT", "GMT");
  scratch.write("zone.tab",
                "# A comment of words\nJP\t+0+0\tAsia/Zed\tA remark\nJP\t+0+0\tAsia/alpha\n"
                "US\t+0+0\tUS/Hawaii\nXX\t+0+0\tposix/Copy\nXX\t+0+0\tMissing\n");
  const test::ScopedVariable folder("TZDIR", scratch.path().c_str());

  EXPECT_EQ(realKnownTimeZoneNames()->count(), 8);
  // Zones of one offset follow by name regardless of case, since by bytes Zed would precede alpha.
  // posix/Copy and Missing stay out although zone.tab lists them, and GMT is in although it does
  // not.
  EXPECT_EQ(sortedKnownTimeZones()->componentsJoinedByString(" "), "US/Hawaii GMT Asia/alpha Asia/Zed");
}

TEST(DefaultTimeZone, ObserversSeeTheNewZone) {
  struct Observer : NSObject {
    // Asks for the default during the notification, so the new zone must be set before observers
    // are told.
    void zoneDidChange(const Ref<NSNotification>&) { seen = NSTimeZone::defaultTimeZone(); }
    Ref<NSTimeZone> seen;
  };
  const test::ScopedDefaultZone restored("GMT");
  const auto observer = make<Observer>();
  NSNotificationCenter::defaultCenter().addObserver(observer, ZV_SELECTOR(Observer, zoneDidChange),
                                                    "ZVDefaultTimeZoneDidChangeNotification");
  const auto tokyo = NSTimeZone::timeZoneWithName("Asia/Tokyo");
  setDefaultTimeZoneAndNotify(tokyo);
  EXPECT_EQ(observer->seen, tokyo);
}

}  // namespace
}  // namespace zv
