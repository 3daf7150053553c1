/*
 * Looks up the periods of constant offset in a zone's data, finds the one in force at a date, and
 * lists the zones the system knows. A zone's data is decoded into an array of dictionaries on
 * first use and then shared through a cache guarded by a mutex. Searches for the previous
 * transition use that table, and walk through the zone's transitions when there is none. Setting
 * the default zone here also posts a notification.
 */
#include <mutex>

#include "ZVFoundation/Platform/Files/NSFileManager.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Scheduling/NSNotificationCenter.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"
#include "ZVFoundation/Source/Dates/NSTimeZone+ZVExtensions.h"
#include "ZVFoundation/Source/Dates/Private/ZoneData.h"

namespace zv {

const char* const ZVTimeZonePeriodStartDate = "ZVTimeZonePeriodStartDate";
const char* const ZVTimeZonePeriodGMTOffset = "ZVTimeZonePeriodGMTOffset";
const char* const ZVTimeZonePeriodIsDST = "ZVTimeZonePeriodIsDST";
const char* const ZVTimeZonePeriodAbbreviation = "ZVTimeZonePeriodAbbreviation";
const char* const ZVDefaultTimeZoneDidChangeNotification = "ZVDefaultTimeZoneDidChangeNotification";

namespace {

// Maps zones, compared by equality, to their finished tables. Entries are never removed, and each
// access holds the mutex.
class PeriodCache {
 public:
  Ref<NSArray> find(const Ref<NSTimeZone>& zone) {
    const std::lock_guard lock(_mutex);
    const auto found = _tables.find(zone);
    return found == _tables.end() ? nullptr : found->second;
  }

  /// Gives the table that stays, which is another thread's when that came first.
  Ref<NSArray> store(const Ref<NSTimeZone>& zone, const Ref<NSArray>& table) {
    const std::lock_guard lock(_mutex);
    return _tables.try_emplace(zone, table).first->second;
  }

 private:
  std::mutex _mutex;
  std::unordered_map<Ref<NSObject>, Ref<NSArray>, ObjectHash, ObjectEqual> _tables;
};

Ref<NSDictionary> dictionaryForPeriod(const ZonePeriod& period) {
  // A period without a start reaches back indefinitely. The distant past stands in, so that every
  // dictionary has a start date to compare.
  const NSTimeInterval start = period.start ? *period.start : NSDate::distantPast()->timeIntervalSince1970();
  auto dictionary = NSMutableDictionary::dictionary({
      {ZVTimeZonePeriodStartDate,
       NSCalendarDate::dateWithTimeIntervalSince1970(start, NSTimeZone::timeZoneForSecondsFromGMT(0))},
      {ZVTimeZonePeriodGMTOffset, NSNumber::numberWithInt(period.offset)},
      {ZVTimeZonePeriodIsDST, NSNumber::numberWithBool(period.isDST)},
  });
  // The key is absent when the bytes do not convert to a string, so readers must allow for that.
  if (const auto abbreviation = NSString::stringWithBytes(period.abbreviation, NSASCIIStringEncoding)) {
    dictionary->setObject(abbreviation, ZVTimeZonePeriodAbbreviation);
  }
  return dictionary->copy();
}

Ref<NSArray> readPeriodTable(const Ref<NSData>& data) {
  if (!data) return nullptr;
  NSArray::Storage table;
  for (const ZonePeriod& period : readZonePeriods(data->view())) table.push_back(dictionaryForPeriod(period));
  // No periods gives nil, never an empty array. `periodForDate` relies on this when it steps past
  // the first element.
  return table.empty() ? nullptr : make<NSArray>(std::move(table));
}

Ref<NSDate> startOfPeriod(const Ref<NSObject>& period) {
  return cast<NSDictionary>(period)->objectForKey<NSDate>(ZVTimeZonePeriodStartDate);
}

// Walks forward from the distant past, one transition at a time, and keeps the last one at or
// before `date`. The result is nil when `date` lies before the first transition, and also when no
// transition follows `date`.
Ref<NSDate> searchPreviousTransition(const NSTimeZone& zone, const Ref<NSDate>& date) {
  Ref<NSDate> previous;
  auto next = zone.nextDaylightSavingTimeTransitionAfterDate(NSDate::distantPast());
  while (next && next->compare(date) != NSOrderedDescending) {
    previous = std::exchange(next, zone.nextDaylightSavingTimeTransitionAfterDate(next));
  }
  return next ? previous : nullptr;
}

/// The names for which an entry of the zone folder stands: its own, or those of its files.
Ref<NSArray> zoneNamesOfEntry(const Ref<NSString>& entry) {
  const auto& files = NSFileManager::defaultManager();
  const auto path = NSTimeZone::zoneFolder()->stringByAppendingPathComponent(entry);
  bool isDirectory = false;
  if (!files.fileExistsAtPath(path, &isDirectory)) return nullptr;
  if (!isDirectory) return NSArray::array({entry});

  auto names = NSMutableArray::array();
  // Goes one level deep: a folder "US" with a file "Eastern" gives "US/Eastern".
  for (const auto& child : files.contentsOfDirectoryAtPath(path)) {
    names->addObject(NSString::stringWithFormat("%@/%@", entry, child));
  }
  return names;
}

// The zone folder also holds tables, a version file and alternative sets of zones, which are not
// wanted in a list of zones.
bool isListable(const Ref<NSString>& name) {
  return !endsWithString(name, ".tab") && !endsWithString(name, "VERSION") &&
         !beginsWithString(name, "posix");
}

}  // namespace

Ref<NSArray> periods(const Ref<NSTimeZone>& self) {
  static Immortal<PeriodCache> ZVTimeZonePeriods;
  if (auto table = ZVTimeZonePeriods->find(self)) return table;
  // Decoding happens outside the lock, so two threads may both do it, but `store` hands both the
  // same table. A failure is not cached, and the next call tries again.
  const auto table = readPeriodTable(self->data());
  return table ? ZVTimeZonePeriods->store(self, table) : nullptr;
}

Ref<NSDictionary> periodForDate(const Ref<NSTimeZone>& self, const Ref<NSDate>& date) {
  checkNotNil(date, "date");
  const auto table = periods(self);
  if (!table) return nullptr;
  const auto all = table->objects();
  // Needs the periods in ascending order of start. With starts at 0, 100 and 200, a date at 150
  // stops at 200 and takes the period before it, and a date at exactly 100 gets the same one. The
  // search begins at the second period, so there is always one before the result, and a date
  // earlier than all starts gets the first.
  const auto later = std::partition_point(all.begin() + 1, all.end(), [&](const Ref<NSObject>& period) {
    return startOfPeriod(period)->compare(date) != NSOrderedDescending;
  });
  return cast<NSDictionary>(*std::prev(later));
}

Ref<NSDate> previousDaylightSavingsTimeTransitionBeforeDate(const Ref<NSTimeZone>& self,
                                                            const Ref<NSDate>& date) {
  const auto period = periodForDate(self, date);
  // The period that holds `date` starts at the latest change at or before it, so the slower walk
  // is needed only without a table.
  return period ? startOfPeriod(period) : searchPreviousTransition(*self, date);
}

Ref<NSDate> previousDaylightSavingsTimeTransition(const Ref<NSTimeZone>& self) {
  return previousDaylightSavingsTimeTransitionBeforeDate(self, NSDate::date());
}

Ref<NSMutableArray> realKnownTimeZoneNames() {
  auto names = NSTimeZone::knownTimeZoneNames()->mutableCopy();
  for (const char* entry : {"US", "Canada", "GMT"}) {
    for (const auto& name : zoneNamesOfEntry(entry)) {
      // The known names may already include some of these, and each should be listed once.
      if (!names->containsObject(name)) names->addObject(name);
    }
  }
  return names;
}

Ref<NSMutableArray> sortedKnownTimeZones() {
  auto zones = NSMutableArray::array();
  for (const auto& each : realKnownTimeZoneNames()) {
    const auto name = cast<NSString>(each);
    // Names that are not zones, and those for which no zone can be made, are left out.
    if (auto zone = isListable(name) ? NSTimeZone::timeZoneWithName(name) : nullptr) zones->addObject(zone);
  }
  zones->sortUsingComparator([](const auto& left, const auto& right) { return left->compare(right); });
  return zones;
}

void setDefaultTimeZoneAndNotify(const Ref<NSTimeZone>& zone) {
  // Set before the notification goes out, so that observers who ask for the default zone get the
  // new one. It is posted even when the zone is the same as before.
  NSTimeZone::setDefaultTimeZone(zone);
  NSNotificationCenter::defaultCenter().postNotificationName(ZVDefaultTimeZoneDidChangeNotification);
}

}  // namespace zv
