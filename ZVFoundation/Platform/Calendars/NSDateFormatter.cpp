/*
 * Writes and reads dates through ICU, behind settings that threads may share. Most setters edit
 * the settings under a mutex and discard the built engine, and the next call that needs one builds
 * it from the new settings. Formatting and parsing change the engine's calendar and pattern, so
 * they hold the mutex until they are done. The time zone is handed to the engine at each use, so a
 * new zone, or a new default zone, takes effect without a rebuild.
 */
#include "ZVFoundation/Platform/Calendars/NSDateFormatter.h"

#include <unicode/smpdtfmt.h>

#include <cmath>
#include <mutex>

#include "ZVFoundation/Platform/Calendars/Private/ICUCalendar.h"
#include "ZVFoundation/Platform/Calendars/Private/PercentFormat.h"
#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Values/Private/ICUString.h"

namespace zv {
namespace {

struct Settings {
  NSDateFormatterBehavior behavior = NSDateFormatterBehavior10_4;
  NSDateFormatterStyle dateStyle = NSDateFormatterNoStyle;
  NSDateFormatterStyle timeStyle = NSDateFormatterNoStyle;
  // Nil leaves the pattern to the two styles. A format that is set, even an empty one, outranks
  // them.
  Ref<NSString> format;
  Ref<NSLocale> locale = NSLocale::currentLocale();
  Ref<NSCalendar> calendar;
  Ref<NSTimeZone> zone;

  Ref<NSTimeZone> effectiveZone() const { return zone ? zone : NSTimeZone::defaultTimeZone(); }
};

icu::DateFormat::EStyle toICUStyle(NSDateFormatterStyle style) {
  switch (style) {
    case NSDateFormatterShortStyle:
      return icu::DateFormat::kShort;
    case NSDateFormatterMediumStyle:
      return icu::DateFormat::kMedium;
    case NSDateFormatterLongStyle:
      return icu::DateFormat::kLong;
    case NSDateFormatterFullStyle:
      return icu::DateFormat::kFull;
    default:
      return icu::DateFormat::kNone;
  }
}

std::unique_ptr<icu::SimpleDateFormat> makeICUFormat(const Settings& settings, const icu::Locale& locale) {
  const auto dateStyle = toICUStyle(settings.dateStyle);
  const auto timeStyle = toICUStyle(settings.timeStyle);
  // With no format and no style the code goes on to an empty pattern, which writes empty text.
  if (!settings.format && (dateStyle != icu::DateFormat::kNone || timeStyle != icu::DateFormat::kNone)) {
    const std::unique_ptr<icu::DateFormat> styled(
        icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, locale));
    // The cast gives null both when ICU made nothing and when it made another kind of format, so
    // one check covers both cases.
    const auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get());
    checkICUStatus(simple ? U_ZERO_ERROR : U_MISSING_RESOURCE_ERROR);
    // The first object still belongs to `styled` and is deleted on return, hence the clone.
    return std::unique_ptr<icu::SimpleDateFormat>(simple->clone());
  }
  UErrorCode status = U_ZERO_ERROR;
  const auto pattern = toICU(settings.format ? settings.format->characters() : u"");
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  checkICUStatus(status);
  return format;
}

/// ICU reads a zone's name in a text by its own rules. Where those disagree with the system's, the
/// time on the wall is what the writer meant.
UDate correctedForNamedZone(UDate date, const icu::TimeZone& named) {
  icu::UnicodeString name;
  const auto zone = NSTimeZone::timeZoneWithName(unitsOf(named.getID(name)));
  if (!zone) return date;

  int32_t standard = 0;
  int32_t saving = 0;
  UErrorCode status = U_ZERO_ERROR;
  // The 0 tells ICU that the date is in GMT and not in local time.
  named.getOffset(date, 0, standard, saving, status);
  const Seconds instant = secondsOfUDate(date);
  // ICU's offsets are in milliseconds. If ICU has the zone at +0100 and the system has it at
  // +0200, the text 12:00 was read as 11:00 GMT; the wall time of 12:00 is kept and the instant
  // becomes 10:00 GMT.
  const Seconds wallTime = instant + (standard + saving) / kMillisecondsPerSecond;
  if (zone->rules().wallTimeAt(instant) == wallTime) return date;
  // Only the difference in seconds is added, so the milliseconds of the parsed date survive.
  return date + toUDate(zone->rules().instantAt(wallTime) - instant);
}

/// ICU's objects for one set of settings.
class Engine {
 public:
  explicit Engine(const Settings& settings) {
    const auto& calendar = settings.calendar;
    const auto locale = makeICULocale(settings.locale, calendar ? calendar->calendarIdentifier() : nullptr);
    _format = makeICUFormat(settings, locale);
    _calendar = makeICUCalendar(locale);
    // A strict calendar refuses February 30 when its time is computed, where a lenient one would
    // roll over into March.
    _calendar->setLenient(0);
    if (calendar) {
      _calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(calendar->firstWeekday()));
      _calendar->setMinimalDaysInFirstWeek(static_cast<uint8_t>(calendar->minimumDaysInFirstWeek()));
    }
    // The format object above was given the raw "%" text as its pattern, so format and parse apply
    // these translated patterns before they use it.
    if (settings.format && settings.behavior == NSDateFormatterBehavior10_0) {
      _conversions = translatePercentFormat(settings.format->characters(), locale);
    }
  }

  Ref<NSString> pattern() const {
    // Asked only while no format is set. There are then no conversions, so applyPattern has not
    // replaced the pattern of the styles.
    icu::UnicodeString pattern;
    return unitsOf(_format->toPattern(pattern));
  }

  Ref<NSString> format(UDate date, const Ref<NSTimeZone>& zone) {
    UErrorCode status = U_ZERO_ERROR;
    startIn(zone);
    _calendar->setTime(date, status);
    // ICU counts Sunday as 1, so this runs from 0 for Sunday to 6 for Saturday and fits one digit.
    // Reading a field also makes ICU compute the fields, so a failure shows before any text is
    // written.
    const int32_t weekday = _calendar->get(UCAL_DAY_OF_WEEK, status) - UCAL_SUNDAY;
    if (U_FAILURE(status)) return nullptr;

    icu::UnicodeString text;
    if (_conversions.empty()) appendFormatted(text);
    for (const auto& pattern : _conversions) {
      // This entry is a marker and not a pattern for ICU, so the digit is written by hand.
      if (pattern == kWeekdayNumberPattern) {
        text += static_cast<char16_t>(u'0' + weekday);
      } else {
        _format->applyPattern(pattern);
        appendFormatted(text);
      }
    }
    return unitsOf(text);
  }

  std::optional<UDate> parse(const icu::UnicodeString& text, const Ref<NSTimeZone>& zone) {
    // Formatting leaves the last single conversion applied, so the joined pattern has to be set
    // again before each parse.
    if (!_conversions.empty()) _format->applyPattern(joinedConversions());
    startIn(zone);
    icu::ParsePosition position;
    _format->parse(text, *_calendar, position);
    // Index 0 means that nothing was read, and an index short of the end means that text is left
    // over. Empty text is refused as well.
    if (position.getIndex() == 0 || position.getIndex() != text.length()) return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    const UDate date = _calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    // A zone named in the text replaces the one from startIn in the calendar, so the calendar is
    // asked which zone was used.
    return correctedForNamedZone(date, _calendar->getTimeZone());
  }

 private:
  // Needed before each use, because a parsed text may have left its own zone in the calendar. ICU
  // takes ownership of the released zone. Clearing keeps fields of the previous date from filling
  // gaps in the next text.
  void startIn(const Ref<NSTimeZone>& zone) {
    _calendar->adoptTimeZone(makeICUTimeZone(zone->name(), zone->rules()).release());
    _calendar->clear();
  }

  void appendFormatted(icu::UnicodeString& text) {
    icu::FieldPosition unused;
    _format->format(*_calendar, text, unused);
  }

  icu::UnicodeString joinedConversions() const {
    icu::UnicodeString joined;
    for (const auto& pattern : _conversions) joined += pattern;
    return joined;
  }

  std::unique_ptr<icu::SimpleDateFormat> _format;
  std::unique_ptr<icu::Calendar> _calendar;
  std::vector<icu::UnicodeString> _conversions;
};

}  // namespace

struct NSDateFormatter::State {
  // Returns a copy, so the caller can go on without the lock.
  Settings read() {
    const std::lock_guard lock(mutex);
    return settings;
  }

  // The edit runs while the mutex is held, and the mutex is not recursive, so an edit must not
  // call the formatter's own methods.
  template <class Edit>
  void change(Edit edit) {
    const std::lock_guard lock(mutex);
    edit(settings);
    // The engine was built from the old settings and would go on using them.
    builtEngine.reset();
  }

  /// The caller holds the lock.
  Engine& engine() { return builtEngine ? *builtEngine : builtEngine.emplace(settings); }

  std::mutex mutex;
  Settings settings;
  std::optional<Engine> builtEngine;
};

NSDateFormatter::NSDateFormatter() : _state(std::make_unique<State>()) {}

NSDateFormatter::NSDateFormatter(const Ref<NSString>& dateFormat) : NSDateFormatter() {
  setFormatterBehavior(NSDateFormatterBehavior10_0);
  setDateFormat(dateFormat);
}

// Defined where State is complete, since unique_ptr needs the whole type to delete it.
NSDateFormatter::~NSDateFormatter() = default;

NSDateFormatterBehavior NSDateFormatter::formatterBehavior() const { return _state->read().behavior; }

void NSDateFormatter::setFormatterBehavior(NSDateFormatterBehavior behavior) {
  _state->change([&](Settings& settings) { settings.behavior = behavior; });
}

NSDateFormatterStyle NSDateFormatter::dateStyle() const { return _state->read().dateStyle; }

void NSDateFormatter::setDateStyle(NSDateFormatterStyle style) {
  _state->change([&](Settings& settings) {
    settings.dateStyle = style;
    // A format would outrank the new style, so the style could not show while one is kept.
    settings.format = nullptr;
  });
}

NSDateFormatterStyle NSDateFormatter::timeStyle() const { return _state->read().timeStyle; }

void NSDateFormatter::setTimeStyle(NSDateFormatterStyle style) {
  _state->change([&](Settings& settings) {
    settings.timeStyle = style;
    settings.format = nullptr;
  });
}

Ref<NSString> NSDateFormatter::dateFormat() const {
  // The lock is taken here and not through read(), because engine() may build the engine and store
  // it.
  const std::lock_guard lock(_state->mutex);
  return _state->settings.format ? _state->settings.format : _state->engine().pattern();
}

void NSDateFormatter::setDateFormat(const Ref<NSString>& format) {
  // The copy matters for a mutable string: a later edit by the caller would change the format
  // without discarding the engine.
  _state->change([&](Settings& settings) { settings.format = format ? format->copy() : nullptr; });
}

Ref<NSLocale> NSDateFormatter::locale() const { return _state->read().locale; }

void NSDateFormatter::setLocale(const Ref<NSLocale>& locale) {
  _state->change([&](Settings& settings) { settings.locale = locale ? locale : NSLocale::currentLocale(); });
}

Ref<NSCalendar> NSDateFormatter::calendar() const {
  const Settings settings = _state->read();
  return settings.calendar ? settings.calendar->copy() : NSCalendar::calendarForLocale(settings.locale);
}

void NSDateFormatter::setCalendar(const Ref<NSCalendar>& calendar) {
  const auto copy = calendar ? calendar->copy() : nullptr;
  _state->change([&](Settings& settings) { settings.calendar = copy; });
}

Ref<NSTimeZone> NSDateFormatter::timeZone() const { return _state->read().effectiveZone(); }

void NSDateFormatter::setTimeZone(const Ref<NSTimeZone>& zone) {
  // Does not go through change(), as the engine keeps no zone of its own between uses and need not
  // be rebuilt.
  const std::lock_guard lock(_state->mutex);
  _state->settings.zone = zone;
}

Ref<NSString> NSDateFormatter::stringFromDate(const Ref<NSDate>& date) const {
  const auto instant = instantOfDate(date);
  if (!instant) return nullptr;
  // A fraction such as .250 may be held as .24999..., so it is rounded, though never up to the next second.
  const NSTimeInterval fraction = date->timeIntervalSince1970() - static_cast<NSTimeInterval>(*instant);
  // A fraction of .9996 rounds to 1000 and is cut to 999, which keeps the date in its own second.
  const double milliseconds =
      std::min(std::round(fraction * kMillisecondsPerSecond), kMillisecondsPerSecond - 1.0);

  const std::lock_guard lock(_state->mutex);
  return _state->engine().format(toUDate(*instant) + milliseconds, _state->settings.effectiveZone());
}

Ref<NSDate> NSDateFormatter::dateFromString(const Ref<NSString>& string) const {
  if (!string) return nullptr;
  const std::lock_guard lock(_state->mutex);
  const auto date = _state->engine().parse(toICU(string->characters()), _state->settings.effectiveZone());
  return date ? NSDate::dateWithTimeIntervalSince1970(*date / kMillisecondsPerSecond) : nullptr;
}

Ref<NSString> NSDateFormatter::stringForObjectValue(const Ref<NSObject>& value) const {
  // A value that is not a date is cast to nil, for which stringFromDate gives nil.
  return stringFromDate(cast<NSDate>(value));
}

bool NSDateFormatter::getObjectValue(Ref<NSObject>* object, const Ref<NSString>& string,
                                     Ref<NSString>* errorDescription) const {
  const auto date = dateFromString(string);
  if (date) {
    setIfWanted(object, date);
  } else {
    setIfWanted(errorDescription, "The text is not a valid date.");
  }
  return date != nullptr;
}

}  // namespace zv
