/*
 * Finds time zones by name, path or fixed offset and answers questions about them from their
 * rules. A name is tried as a GMT offset first and then as a file in the zone folder. The system
 * zone comes from `TZ` or the machine's zone file, with the C library's present offset as the last
 * resort. Zones that were found stay in tables for the whole process, so later lookups share the
 * same objects.
 */
#include "ZVFoundation/Platform/Calendars/NSTimeZone.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_map>

#include "ZVFoundation/Platform/Calendars/Private/ZoneRules.h"
#include "ZVFoundation/Platform/Machine/NSProcessInfo.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/Service.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStandardZoneFolder = "/usr/share/zoneinfo";
constexpr const char* kMachineZoneFile = "/etc/localtime";
constexpr std::string_view kFixedZonePrefix = "GMT";

/// Zones that have been made, so that each is read once and asking again is cheap.
template <class Key>
class ZoneTable {
 public:
  // The maker runs under the lock, so two threads that ask at once get one zone; it must not ask
  // the same table again. A nil result is not stored, so a failed key is tried afresh next time.
  template <class Maker>
  Ref<NSTimeZone> zoneForKey(const Key& key, Maker makeZone) {
    const std::lock_guard lock(_mutex);
    if (const auto found = _zones.find(key); found != _zones.end()) return found->second;
    auto zone = makeZone();
    if (zone) _zones.emplace(key, zone);
    return zone;
  }

 private:
  std::mutex _mutex;
  std::unordered_map<Key, Ref<NSTimeZone>> _zones;
};

ServiceSlot<NSTimeZone>& chosenDefaultZone() {
  static Immortal<ServiceSlot<NSTimeZone>> slot(nullptr);
  return *slot;
}

bool isDigit(char character) { return character >= '0' && character <= '9'; }

// Offset 0 gives "GMT", -12600 gives "GMT-0330" and 3661 gives "GMT+010101"; seconds appear only
// when there are some.
Ref<NSString> nameForOffset(Seconds offset) {
  auto name = make<NSMutableString>();
  name->appendString(kFixedZonePrefix);
  const Seconds size = std::abs(offset);
  if (size != 0) {
    name->appendFormat("%s%02ld%02ld", offset < 0 ? "-" : "+", size / kSecondsPerHour,
                       size % kSecondsPerHour / kSecondsPerMinute);
  }
  if (size % kSecondsPerMinute != 0) name->appendFormat("%02ld", size % kSecondsPerMinute);
  return name->copy();
}

/// The inverse of `nameForOffset`.
std::optional<Seconds> offsetForName(std::string_view name) {
  if (!name.starts_with(kFixedZonePrefix)) return std::nullopt;
  name.remove_prefix(kFixedZonePrefix.size());
  if (name.empty()) return 0;

  std::string_view digits = name.substr(1);
  if (name[0] != '+' && name[0] != '-') return std::nullopt;
  // Names such as "GMT0" or "GMT+1" are no offsets here, so timeZoneWithName goes on to look for a
  // file.
  if ((digits.size() != 4 && digits.size() != 6) || !std::ranges::all_of(digits, isDigit)) {
    return std::nullopt;
  }
  Seconds offset = 0;
  // Takes two digits at a time while the unit goes from 3600 to 60 to 1: "+013015" is 3600 + 1800
  // + 15 = 5415. An offset of a day or more, as from "+9999", is refused later by
  // timeZoneForSecondsFromGMT.
  for (Seconds unit = kSecondsPerHour; !digits.empty(); unit /= 60, digits.remove_prefix(2)) {
    offset += unit * ((digits[0] - '0') * 10 + (digits[1] - '0'));
  }
  return name[0] == '-' ? -offset : offset;
}

/// True for names between single slashes, none of which begins with a dot.
bool isPlainRelativePath(const std::string& name) {
  // With a slash at both ends, an empty name and a leading or trailing slash all show up as "//",
  // and ".." in any place as "/.".
  const std::string path = '/' + name + '/';
  return path.find("//") == std::string::npos && path.find("/.") == std::string::npos &&
         path.find('\0') == std::string::npos;
}

/// The file of a zone with its links resolved; empty unless that lies inside `folder`.
std::string resolvedZoneFile(const fs::path& folder, const std::string& name) {
  std::error_code error;
  // The empty last part adds a slash, without which a sibling such as "/usr/share/zoneinfo2" would
  // pass the prefix test.
  const std::string inside = fs::canonical(folder, error) / "";
  if (error) return {};
  // On failure this is empty and fails the test below, so the error needs no check of its own.
  std::string file = fs::canonical(folder / name, error);
  return file.starts_with(inside) ? file : std::string();
}

/// "Europe/Berlin" for ".../zoneinfo/Europe/Berlin" and for a link to it; otherwise empty.
std::string zoneNameForPath(const std::string& path) {
  constexpr std::string_view kFolderName = "zoneinfo/";
  std::error_code ignored;
  // For a path that is no link the second entry is empty and matches nothing. "/etc/localtime"
  // with a link to "../usr/share/zoneinfo/Asia/Tokyo" gives "Asia/Tokyo".
  for (const std::string& each : {path, fs::read_symlink(path, ignored).string()}) {
    const auto position = each.rfind(kFolderName);
    if (position != std::string::npos) return each.substr(position + kFolderName.size());
  }
  return {};
}

/// The present offset by the C library, which also reads a rule that is spelled out in `TZ`.
Seconds offsetOfCLibrary() {
  const auto now = static_cast<std::time_t>(NSDate::date()->timeIntervalSince1970());
  std::tm local{};
  // localtime_r need not look at `TZ` itself, so the setting is loaded first.
  tzset();
  // The remainder stays under a day either way, which timeZoneForSecondsFromGMT requires.
  return localtime_r(&now, &local) ? local.tm_gmtoff % kSecondsPerDay : 0;
}

}  // namespace

Ref<NSTimeZone> NSTimeZone::withRules(const Ref<NSString>& name, std::shared_ptr<const ZoneRules> rules) {
  // Null rules become a nil zone, so callers can pass on what ZoneRules returns without a check.
  return rules ? Ref<NSTimeZone>::adopt(new NSTimeZone(name, std::move(rules))) : nullptr;
}

Ref<NSTimeZone> NSTimeZone::fromZoneFolder(const std::string& name) {
  if (!isPlainRelativePath(name)) return nullptr;
  static Immortal<ZoneTable<std::string>> zones;
  const std::string folder = zoneFolder()->fileSystemRepresentation();
  // The folder is part of the key because `TZDIR` may change, and the same name may then mean
  // another file.
  return zones->zoneForKey(folder + '/' + name, [&] {
    return withRules(name, ZoneRules::fromFile(resolvedZoneFile(folder, name)));
  });
}

Ref<NSTimeZone> NSTimeZone::fromPath(const std::string& path) {
  // Tried first so that a linked file gets its proper zone name. Only a file that cannot be found
  // that way is named by its path.
  if (auto zone = fromZoneFolder(zoneNameForPath(path))) return zone;
  static Immortal<ZoneTable<std::string>> zones;
  return zones->zoneForKey(path, [&] { return withRules(path, ZoneRules::fromFile(path)); });
}

Ref<NSTimeZone> NSTimeZone::timeZoneWithName(const Ref<NSString>& name) {
  if (!name) return nullptr;
  const std::string text = name->UTF8String();
  const auto offset = offsetForName(text);
  // A name that reads as an offset does not reach the folder, not even when the offset is out of
  // range and the result is nil.
  return offset ? timeZoneForSecondsFromGMT(*offset) : fromZoneFolder(text);
}

Ref<NSTimeZone> NSTimeZone::timeZoneForSecondsFromGMT(NSInteger seconds) {
  if (seconds <= -kSecondsPerDay || seconds >= kSecondsPerDay) return nullptr;
  static Immortal<ZoneTable<Seconds>> zones;
  return zones->zoneForKey(seconds, [&] {
    const auto name = nameForOffset(seconds);
    return withRules(name, ZoneRules::withFixedOffset(seconds, name->UTF8String()));
  });
}

Ref<NSTimeZone> NSTimeZone::systemTimeZone() {
  // Unlike other variables, an empty one is not an unset one: to the C library it means GMT.
  const char* variable = std::getenv("TZ");
  std::string setting = variable ? variable : kMachineZoneFile;
  if (setting.starts_with(':')) setting.erase(0, 1);
  const auto zone = setting.starts_with('/') ? fromPath(setting) : fromZoneFolder(setting);
  // A rule spelled out in `TZ` is normally no file name and ends up here. The zone then has the
  // present offset for all dates and does not follow clock changes.
  return zone ? zone : timeZoneForSecondsFromGMT(offsetOfCLibrary());
}

Ref<NSTimeZone> NSTimeZone::defaultTimeZone() {
  const auto zone = chosenDefaultZone().get();
  return zone ? zone : systemTimeZone();
}

void NSTimeZone::setDefaultTimeZone(const Ref<NSTimeZone>& zone) { chosenDefaultZone().exchange(zone); }

Ref<NSString> NSTimeZone::zoneFolder() {
  const auto folder = NSProcessInfo::processInfo().environmentVariable("TZDIR");
  return folder ? folder : Ref<NSString>(kStandardZoneFolder);
}

Ref<NSArray> NSTimeZone::knownTimeZoneNames() {
  std::ifstream table(zoneFolder()->fileSystemRepresentation() + "/zone.tab");
  std::set<std::string> names;
  // A missing table ends the loop at once and gives an empty array. The set sorts the names and
  // drops duplicates.
  for (std::string line; std::getline(table, line);) {
    std::string country;
    std::string coordinates;
    std::string name;
    // Lines with fewer than three columns are skipped, and text after the name is ignored.
    if (!line.starts_with('#') && std::istringstream(line) >> country >> coordinates >> name) {
      names.insert(name);
    }
  }
  return make<NSArray>(NSArray::Storage(names.begin(), names.end()));
}

Ref<NSData> NSTimeZone::data() const { return _rules->data(); }

NSInteger NSTimeZone::secondsFromGMTForDate(const Ref<NSDate>& date) const {
  return _rules->typeAt(nearestInstant(date->timeIntervalSince1970())).offset;
}

Ref<NSDate> NSTimeZone::nextDaylightSavingTimeTransitionAfterDate(const Ref<NSDate>& date) const {
  const auto next = _rules->transitionAfter(nearestInstant(date->timeIntervalSince1970()));
  return next ? NSDate::dateWithTimeIntervalSince1970(static_cast<NSTimeInterval>(*next)) : nullptr;
}

bool NSTimeZone::isEqual(const Ref<NSObject>& other) const {
  if (other.get() == this) return true;
  const auto zone = cast<NSTimeZone>(other);
  if (!zone || !_name->isEqualToString(zone->_name)) return false;
  const auto bytes = data();
  // Zones with data are equal by name and bytes, even when loaded separately. Without data they
  // must share one rules object, as zones of the same offset from the table do.
  return bytes ? equalObjects(bytes, zone->data()) : !zone->data() && _rules == zone->_rules;
}

NSComparisonResult NSTimeZone::compare(const Ref<NSObject>& other) const {
  const auto zone = cast<NSTimeZone>(other);
  if (!zone) return NSObject::compare(other);
  // One moment serves both offsets, so a clock change between two readings cannot upset the order.
  // The order itself may differ between summer and winter.
  const auto now = NSDate::date();
  const auto byOffset = compareValues(secondsFromGMTForDate(now), zone->secondsFromGMTForDate(now));
  return byOffset != NSOrderedSame ? byOffset : _name->localizedCaseInsensitiveCompare(zone->_name);
}

}  // namespace zv
