#include "ZVFoundation/Source/Dates/ZVDateComponentsCache.h"

#include <bit>
#include <list>
#include <mutex>
#include <unordered_map>

namespace zv {
namespace {

struct KeyHash {
  /// Adding zero turns a negative zero into the zero that it equals.
  std::size_t operator()(NSTimeInterval instant) const noexcept {
    return std::bit_cast<std::size_t>(instant + 0.0);
  }

  /// Not the components' own hash, a sum, which is the same for a great many days.
  std::size_t operator()(const DateFields& fields) const noexcept {
    constexpr std::size_t kMultiplier = 1'000'003;
    std::size_t hash = 0;
    for (const NSInteger value : {fields.year, fields.month, fields.day, fields.week, fields.weekday,
                                  fields.weekdayOrdinal, fields.hour, fields.minute, fields.second,
                                  fields.weekOfMonth, fields.weekOfYear, fields.yearForWeekOfYear}) {
      hash = hash * kMultiplier + static_cast<std::size_t>(value);
    }
    return hash;
  }
};

bool isSameText(const Ref<NSString>& left, const Ref<NSString>& right) {
  return left == right || left->characters() == right->characters();
}

}  // namespace

/// The results of one direction, in a table for each calendar identifier and zone name.
template <class Key, class Result>
class ZVDateComponentsCache::Tables {
 public:
  /// `convert` runs outside the lock, so a miss holds up no other thread.
  template <class Convert>
  Ref<Result> resultForKey(const NSCalendar& calendar, const Key& key, Convert convert) {
    const Ref<NSTimeZone> zone = calendar.timeZone();
    std::unique_lock lock(_mutex);
    Table& table = tableFor(calendar, zone);
    if (const auto found = table.results.find(key); found != table.results.end()) return found->second;
    lock.unlock();

    auto result = convert();
    // Had another thread changed the zone meanwhile, the result would belong in another table.
    if (!result || calendar.timeZone() != zone) return result;
    lock.lock();
    return table.results.try_emplace(key, std::move(result)).first->second;
  }

 private:
  struct Table {
    Ref<NSString> identifier;
    Ref<NSString> zoneName;
    std::unordered_map<Key, Ref<Result>, KeyHash> results;
  };

  /// The table that was used last comes first, where the next look-up most likely wants it.
  Table& tableFor(const NSCalendar& calendar, const Ref<NSTimeZone>& zone) {
    const auto found = std::ranges::find_if(_tables, [&](const Table& table) {
      return isSameText(table.zoneName, zone->name()) &&
             isSameText(table.identifier, calendar.calendarIdentifier());
    });
    if (found == _tables.end()) {
      return _tables.emplace_front(Table{calendar.calendarIdentifier(), zone->name(), {}});
    }
    _tables.splice(_tables.begin(), _tables, found);
    return *found;
  }

  std::mutex _mutex;
  std::list<Table> _tables;
};

ZVDateComponentsCache::ZVDateComponentsCache(NSCalendarUnit unitsMask)
    : _datesKeyedByCalendar(std::make_unique<Tables<NSTimeInterval, NSDateComponents>>()),
      _componentDictsKeyedByCalendar(std::make_unique<Tables<DateFields, NSDate>>()),
      _unitsMask(unitsMask) {}

ZVDateComponentsCache::~ZVDateComponentsCache() = default;

Ref<NSDate> ZVDateComponentsCache::calendarDateFromComponents(const Ref<NSCalendar>& calendar,
                                                              const Ref<NSDateComponents>& components) {
  if (!components) return nullptr;
  // Every field that can change the date is part of the key, also those that `isEqual` leaves out.
  DateFields key = components->fields();
  key.quarter = NSUndefinedDateComponent;
  return _componentDictsKeyedByCalendar->resultForKey(
      *calendar, key, [&] { return calendar->dateFromComponents(components); });
}

Ref<NSDateComponents> ZVDateComponentsCache::calendarComponentsFromDate(const Ref<NSCalendar>& calendar,
                                                                        const Ref<NSDate>& date) {
  if (!date) return nullptr;
  return _datesKeyedByCalendar->resultForKey(*calendar, date->timeIntervalSinceReferenceDate(),
                                             [&] { return calendar->components(_unitsMask, date); });
}

}  // namespace zv
