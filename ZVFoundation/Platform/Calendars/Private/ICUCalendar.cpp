/*
 * Gives ICU the locales, calendars and time zones that it works with here. SystemRulesZone answers
 * ICU from its own copy of a ZoneRules: it turns milliseconds or date fields into seconds, asks
 * the rules, and hands milliseconds back. Its savingAt decides how much of an offset counts as
 * daylight saving.
 */
#include "ZVFoundation/Platform/Calendars/Private/ICUCalendar.h"

#include <unicode/gregocal.h>

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Values/Private/CText.h"
#include "ZVFoundation/Platform/Values/Private/ICUString.h"

namespace zv {
namespace {

class SystemRulesZone final : public icu::TimeZone {
 public:
  SystemRulesZone(const icu::UnicodeString& name, ZoneRules rules)
      : TimeZone(name), _rules(std::move(rules)) {}

  void getOffset(UDate date, UBool isWallTime, int32_t& standard, int32_t& saving,
                 UErrorCode&) const override {
    const Seconds instant = isWallTime ? _rules.instantAt(secondsOfUDate(date)) : secondsOfUDate(date);
    // For a skipped wall time the subtraction keeps the offset from before the change. With a jump
    // from +1 h to +2 h at 02:00, 02:30 reads as 01:30 GMT, which gives +1 h.
    const Seconds offset = isWallTime ? secondsOfUDate(date) - instant : _rules.typeAt(instant).offset;
    saving = savingAt(instant) * kMillisecondsPerSecond;
    standard = static_cast<int32_t>(offset) * kMillisecondsPerSecond - saving;
  }

  int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t, int32_t milliseconds,
                    UErrorCode&) const override {
    // ICU counts months from 0 and BC years from 1, while cctz counts months from 1 and has a year
    // 0: 1 BC becomes 0, 2 BC becomes -1.
    const cctz::civil_second midnight(era == icu::GregorianCalendar::BC ? 1 - year : year, month + 1, day);
    const Seconds wallTime = (midnight - cctz::civil_second()) + milliseconds / kMillisecondsPerSecond;
    return _rules.typeAt(_rules.instantAt(wallTime)).offset * kMillisecondsPerSecond;
  }

  int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t weekday,
                    int32_t milliseconds, int32_t, UErrorCode& status) const override {
    return getOffset(era, year, month, day, weekday, milliseconds, status);
  }

  int32_t getRawOffset() const override {
    const Seconds instant = now();
    return (_rules.typeAt(instant).offset - savingAt(instant)) * kMillisecondsPerSecond;
  }

  void setRawOffset(int32_t) override {}
  UBool useDaylightTime() const override { return asUBool(_rules.transitionAfter(now()).has_value()); }
  UBool inDaylightTime(UDate date, UErrorCode&) const override {
    return asUBool(savingAt(secondsOfUDate(date)) != 0);
  }
  SystemRulesZone* clone() const override { return new SystemRulesZone(*this); }
  UClassID getDynamicClassID() const override { return nullptr; }

 private:
  static UBool asUBool(bool value) { return value ? 1 : 0; }
  static Seconds now() { return nearestInstant(NSDate::date()->timeIntervalSince1970()); }

  /// ICU's names take daylight saving to put the clocks forward. The zone files of Ireland and
  /// Morocco mark the time when they are put back instead, which must not get the summer's name.
  int savingAt(Seconds instant) const {
    constexpr Seconds kYear = 366 * kSecondsPerDay;
    const auto type = _rules.typeAt(instant);
    const auto next = _rules.transitionAfter(instant);
    if (next && *next - instant < kYear) {
      const auto following = _rules.typeAt(*next);
      if (following.isDST != type.isDST && following.offset != type.offset) {
        // Which side carries the flag does not matter, only which has the larger offset. Irish
        // summer, unflagged at 3600, comes before 0 and gives 3600; winter, flagged at 0, comes
        // before 3600 and gives 0.
        return std::max(type.offset - following.offset, 0);
      }
    }
    // Without such a change within 366 days the flag alone decides, and the saving is taken as one
    // hour.
    return type.isDST ? static_cast<int>(kSecondsPerHour) : 0;
  }

  ZoneRules _rules;
};

}  // namespace

icu::Locale makeICULocale(const Ref<NSLocale>& locale, const Ref<NSString>& calendarIdentifier) {
  const std::optional<std::string> identifier = exactCString(*locale->localeIdentifier());
  icu::Locale result = identifier ? icu::Locale(identifier->c_str()) : icu::Locale::getRoot();
  if (result.isBogus()) result = icu::Locale::getRoot();
  UErrorCode status = U_ZERO_ERROR;
  if (calendarIdentifier) {
    result.setKeywordValue("calendar", calendarIdentifier->UTF8String().c_str(), status);
  }
  return result;
}

std::unique_ptr<icu::Calendar> makeICUCalendar(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(*icu::TimeZone::getGMT(), locale, status));
  // The cast also finds ICU's Buddhist and Japanese calendars, which derive from the Gregorian
  // one. A null calendar after a failed creation skips this block, and the status check then
  // reports it.
  if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get())) {
    // ISO 8601 and the zone files count Gregorian days before 1582 too.
    gregorian->setGregorianChange(toUDate(-2 * kFarthestInstant), status);
  }
  checkICUStatus(status);
  return calendar;
}

std::unique_ptr<icu::TimeZone> makeICUTimeZone(const Ref<NSString>& name, const ZoneRules& rules) {
  return std::make_unique<SystemRulesZone>(toICU(name->characters()), rules);
}

void checkICUStatus(UErrorCode status) {
  // ICU's warnings count as success, such as the one for falling back to default locale data.
  NSAssert(U_SUCCESS(status), "The calendar data cannot be used: %s", u_errorName(status));
}

}  // namespace zv
