#pragma once

#include <memory>

#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

class ZoneRules;

/// The offsets from GMT of a region, as the system's zone files give them, or one fixed offset.
/// Immutable; zones are equal when their names and their data are, or, where there is no data,
/// their rules are the same.
class ZV_EXPORT NSTimeZone : public NSObject {
 public:
  /// Takes the name of a zone file ("Europe/Berlin") or of a fixed zone ("GMT+0530"). Nil for any
  /// other name, for one that leads out of the zone folder, and for a file that is damaged.
  static Ref<NSTimeZone> timeZoneWithName(const Ref<NSString>& name);
  /// Nil for an offset of a day or more.
  static Ref<NSTimeZone> timeZoneForSecondsFromGMT(NSInteger seconds);

  /// The zone that `TZ` names, or else the one that the machine is set to.
  static Ref<NSTimeZone> systemTimeZone();
  /// The zone of calendars, dates and formatters that were given none: at first the system's.
  static Ref<NSTimeZone> defaultTimeZone();
  /// Nil goes back to the system's zone.
  static void setDefaultTimeZone(const Ref<NSTimeZone>& zone);

  /// The folder of the zone files: `TZDIR`, or else "/usr/share/zoneinfo".
  static Ref<NSString> zoneFolder();
  /// The names of the geographical zones, sorted, without their older aliases.
  static Ref<NSArray> knownTimeZoneNames();

  const Ref<NSString>& name() const { return _name; }
  /// The rules from 1901 to 2038 as TZif data of version 1 (RFC 8536). Where there are transitions,
  /// the first stands at the start of that span, for the offset that held until the next. Nil where
  /// the rules do not fit that format's one-byte indexes: more than 256 kinds of local time, or names
  /// that, each written once, do not all begin within the first 256 bytes.
  virtual Ref<NSData> data() const;

  /// Seconds east of GMT, now.
  NSInteger secondsFromGMT() const { return secondsFromGMTForDate(NSDate::date()); }
  NSInteger secondsFromGMTForDate(const Ref<NSDate>& date) const;
  /// The first later instant at which the offset, the abbreviation or daylight saving changes;
  /// nil when there is none.
  Ref<NSDate> nextDaylightSavingTimeTransitionAfterDate(const Ref<NSDate>& date) const;

  /// For the other classes of this folder.
  const ZoneRules& rules() const { return *_rules; }

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override { return _name->hash(); }
  /// West before east by the present offset, then by name in the user's collation, ignoring case.
  NSComparisonResult compare(const Ref<NSObject>& other) const override;
  Ref<NSString> description() const override { return _name; }

 protected:
  /// A zone with the name and the rules of `original`.
  explicit NSTimeZone(const Ref<NSTimeZone>& original) : NSTimeZone(original->_name, original->_rules) {}

 private:
  NSTimeZone(Ref<NSString> name, std::shared_ptr<const ZoneRules> rules)
      : _name(std::move(name)), _rules(std::move(rules)) {}

  static Ref<NSTimeZone> withRules(const Ref<NSString>& name, std::shared_ptr<const ZoneRules> rules);
  static Ref<NSTimeZone> fromZoneFolder(const std::string& name);
  static Ref<NSTimeZone> fromPath(const std::string& path);

  Ref<NSString> _name;
  std::shared_ptr<const ZoneRules> _rules;
};

}  // namespace zv
