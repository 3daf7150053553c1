/*
 * Parses ISO 8601 text into date components and converts between ISO weekdays and those of the
 * components. The text is cut at the "T" and at the zone's first character, and one parser reads
 * the pieces in turn, gathering fields and remembering whether a number was too large. The date
 * comes first, then the time, then the zone if it is wanted, and the first malformed piece ends
 * the parse. Numbers are read leniently: reading stops at the first character that is not a digit,
 * and no digits at all count as 0.
 */
#include <algorithm>
#include <optional>

#include "ZVFoundation/Platform/Calendars/Private/TimeUnits.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Values/NSCharacterSet.h"
#include "ZVFoundation/Source/Dates/NSDateComponents+ZVExtensions.h"

namespace zv {
namespace {

using Text = std::u16string_view;

constexpr NSInteger kISOSunday = 7;

// Turns ISO Tuesday (2) into 3, and Sunday (7) into 1 with week 20 becoming 21, as the components
// begin their weeks on Sunday. The week must be stored before this is called, or a Sunday cannot
// move it on. Numbers above 7 count as Sunday.
void storeISOWeekday(DateFields& fields, NSInteger isoWeekday) {
  if (isoWeekday == NSUndefinedDateComponent) {
    fields.weekday = NSUndefinedDateComponent;
  } else if (isoWeekday < kISOSunday) {
    fields.weekday = isoWeekday + 1;
  } else {
    fields.weekday = kSunday;
    if (fields.week != NSUndefinedDateComponent) ++fields.week;
  }
}

bool isDigit(unichar character) { return character >= u'0' && character <= u'9'; }

Text withoutLeadingSpace(Text text) {
  const auto isSpace = [](unichar character) {
    // Printable ASCII holds no white space, so the character set is asked only about the rest.
    const bool isPrintableASCII = character > u' ' && character <= u'~';
    return !isPrintableASCII &&
           NSCharacterSet::whitespaceAndNewlineCharacterSet()->characterIsMember(character);
  };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  return text;
}

/// Removes a leading sign, and gives -1 for a minus and otherwise 1.
NSInteger takeSign(Text& text) {
  const bool isNegative = text.starts_with(u'-');
  if (isNegative || text.starts_with(u'+')) text.remove_prefix(1);
  return isNegative ? -1 : 1;
}

/// Removes and gives the text before the first of `Stops`, without the white space that leads it.
template <unichar... Stops>
Text takeUpTo(Text& text) {
  text = withoutLeadingSpace(text);
  // Without a stop the piece is the whole text and nothing remains, which is how `takeSeparator`
  // recognises the end.
  const auto stop = std::ranges::find_if(text, [](unichar each) { return ((each == Stops) || ...); });
  const Text piece(text.begin(), stop);
  text = Text(stop, text.end());
  return piece;
}

/// Removes the separator at which `takeUpTo` stopped; false at the end of the text.
bool takeSeparator(Text& text) {
  if (text.empty()) return false;
  text.remove_prefix(1);
  return true;
}

// Views into the text being parsed, which must outlive them. Time and zone are empty where the
// text has none.
struct Pieces {
  Text date;
  Text time;
  Text zone;
};

Pieces split(Text text) {
  if (text.find(u'T') == Text::npos) return {text, {}, {}};
  const Text date = takeUpTo<u'T'>(text);
  takeSeparator(text);
  const Text time = takeUpTo<u'Z', u'+', u'-'>(text);
  // The zone keeps its leading "Z" or sign, because `offsetOf` needs it: "T10+02" gives the time
  // "10" and the zone "+02".
  return {date, time, text};
}

/// Each `read` operation logs a piece that is malformed, and gives false for it.
class Parser {
 public:
  const DateFields& fields() const { return _fields; }

  bool readDate(Text piece) {
    // A hyphen at the very start is the sign of the year, so "-20090512" is still read as the
    // basic form.
    const std::size_t lastHyphen = piece.rfind(u'-');
    if (lastHyphen != Text::npos && lastHyphen != 0) return check(readExtendedDate(piece), "date", piece);
    // A statement of its own, because it shortens `piece`, and the lengths checked in
    // `readBasicDate` do not count the sign.
    const NSInteger sign = takeSign(piece);
    return check(readBasicDate(piece, sign), "date", piece);
  }

  bool readTime(Text piece) {
    if (piece.empty()) return true;
    const bool isExtended = piece.find(u':') != Text::npos;
    return check(isExtended ? readExtendedTime(piece) : readBasicTime(piece), "time", piece);
  }

  /// Writes `zone` only on success.
  bool readZone(Text piece, Ref<NSTimeZone>& zone) {
    // `offsetOf` drops the first character, which would throw for an empty piece.
    const auto offset = piece.empty() ? std::nullopt : offsetOf(piece);
    auto named = offset ? NSTimeZone::timeZoneForSecondsFromGMT(*offset) : nullptr;
    if (!check(piece.empty() || named, "time zone", piece)) return false;
    zone = std::move(named);
    return true;
  }

 private:
  bool check(bool isWellFormed, const char* kind, Text piece) const {
    // A number that is too large reads as 0, so this flag is what turns it into a failure. The
    // reading is done before this runs, as it is an argument of the call.
    if (isWellFormed && !_sawHugeNumber) return true;
    NSLog("Warning: Malformed %s string %@.", kind, piece);
    return false;
  }

  /// The number at the start of `piece`, or 0.
  NSInteger valueOf(Text piece) {
    // Leaves room for the undefined value above it, also after a Sunday has moved the week on.
    constexpr NSInteger kLargest = NSUndefinedDateComponent - 2;
    piece = withoutLeadingSpace(piece);
    const NSInteger sign = takeSign(piece);
    NSInteger value = 0;
    for (; !piece.empty() && isDigit(piece.front()); piece.remove_prefix(1)) {
      const NSInteger digit = piece.front() - u'0';
      // Tests for overflow before it can happen. If the limit were 125, 12 followed by 5 would
      // pass, as 12 is not above 120 / 10, while 12 followed by 6 would fail, as 119 / 10 is 11.
      // The first comparison spares small numbers the division.
      if (value >= kLargest / 10 && value > (kLargest - digit) / 10) {
        _sawHugeNumber = true;
        return 0;
      }
      value = value * 10 + digit;
    }
    return sign * value;
  }

  bool readExtendedDate(Text rest) {
    rest = withoutLeadingSpace(rest);
    const NSInteger sign = takeSign(rest);
    const Text year = takeUpTo<u'-'>(rest);
    if (year.empty()) return false;
    _fields.year = sign * valueOf(year);
    if (!takeSeparator(rest)) return true;

    const Text second = takeUpTo<u'-'>(rest);
    // An empty piece between two hyphens, as in "2009--2", is malformed.
    if (second.empty()) return false;
    readWeekDayOrMonth(second);
    if (!takeSeparator(rest)) return true;

    const Text third = withoutLeadingSpace(rest);
    if (third.empty() || third.starts_with(u'-')) return false;
    // The second piece decides what the third means: a weekday after "W20", a day of the month
    // after "05".
    if (_fields.week != NSUndefinedDateComponent) {
      storeISOWeekday(_fields, valueOf(third));
    } else {
      _fields.day = valueOf(third);
    }
    return true;
  }

  // "W20" is week 20, "132" is day 132 of the year and "05" is May. Only the "W" and the length
  // tell them apart.
  void readWeekDayOrMonth(Text piece) {
    constexpr std::size_t kOrdinalDayLength = 3;
    if (piece.starts_with(u'W')) {
      std::u16string digits(piece);
      std::erase(digits, u'W');
      _fields.week = valueOf(digits);
    } else if (piece.size() == kOrdinalDayLength) {
      _fields.day = valueOf(piece);
    } else {
      _fields.month = valueOf(piece);
    }
  }

  /// YYYYMMDD, YYYYDDD, YYYYWwwD or YYYYWww.
  bool readBasicDate(Text piece, NSInteger sign) {
    // Seven and eight characters each cover two forms: "2009W20" or "2009132", and "2009W202" or
    // "20090512". The "W" at index 4 settles which, so it is tested first.
    const bool isLong = piece.size() == 8;
    if (!isLong && piece.size() != 7) return false;
    _fields.year = sign * valueOf(piece.substr(0, 4));
    if (piece[4] == u'W') {
      _fields.week = valueOf(piece.substr(5, 2));
      // Stands when no weekday follows, so "2009W20" means the Monday of that week.
      _fields.weekday = kMonday;
      if (isLong) storeISOWeekday(_fields, valueOf(piece.substr(7)));
    } else if (isLong) {
      _fields.month = valueOf(piece.substr(4, 2));
      _fields.day = valueOf(piece.substr(6));
    } else {
      _fields.day = valueOf(piece.substr(4));
    }
    return true;
  }

  bool readExtendedTime(Text rest) {
    // Parts that are missing read as 0, so "10:15" has second 0. A fraction is dropped: "30.5"
    // gives 30.
    _fields.hour = valueOf(takeUpTo<u':'>(rest));
    takeSeparator(rest);
    _fields.minute = valueOf(takeUpTo<u':'>(rest));
    takeSeparator(rest);
    _fields.second = valueOf(rest);
    return true;
  }

  /// hh, hhmm or hhmmss.
  bool readBasicTime(Text piece) {
    if (piece.size() != 2 && piece.size() != 4 && piece.size() != 6) return false;
    _fields.hour = valueOf(piece.substr(0, 2));
    // For "10" this is an empty view at the end of the piece, which reads as minute 0.
    _fields.minute = valueOf(piece.substr(2, 2));
    // The length is tested first, since `substr(4)` would throw for the two-character form.
    _fields.second = piece.size() == 6 ? valueOf(piece.substr(4)) : 0;
    return true;
  }

  /// Z, or a sign and then hh, hhmm or hh:mm.
  std::optional<NSInteger> offsetOf(Text piece) {
    if (piece == u"Z") return 0;
    const NSInteger sign = piece.starts_with(u'+') ? 1 : -1;
    const Text digits = piece.substr(1);
    const std::size_t colon = digits.find(u':');
    if (colon == Text::npos && digits.size() != 2 && digits.size() != 4) return std::nullopt;

    // "+0530" gives 5 and 30, hence 5 * 3600 + 30 * 60 = 19800 seconds. "+02" leaves the minutes
    // empty, which reads as 0.
    const NSInteger hours = valueOf(digits.substr(0, colon == Text::npos ? 2 : colon));
    const NSInteger minutes = valueOf(digits.substr(colon == Text::npos ? 2 : colon + 1));
    constexpr NSInteger kLargest = std::numeric_limits<std::int32_t>::max();
    // Bounds both numbers before they are multiplied into seconds, where larger ones could
    // overflow.
    if (std::abs(hours) > kLargest || std::abs(minutes) > kLargest) return std::nullopt;
    return sign * (hours * kSecondsPerHour + minutes * kSecondsPerMinute);
  }

  DateFields _fields;
  // Never cleared, so once it is set each later `check` fails too.
  bool _sawHugeNumber = false;
};

}  // namespace

Ref<NSDateComponents> initWithISO8601DateString(const Ref<NSString>& text, Ref<NSTimeZone>* timeZoneOfDate) {
  if (!text || text->length() == 0) return nullptr;
  const Pieces pieces = split(text->characters());
  Parser parser;
  if (!parser.readDate(pieces.date) || !parser.readTime(pieces.time)) return nullptr;
  if (timeZoneOfDate && !parser.readZone(pieces.zone, *timeZoneOfDate)) return nullptr;
  return NSDateComponents::components(parser.fields());
}

NSInteger ISO8601Weekday(const Ref<NSDateComponents>& self) {
  const NSInteger weekday = self->weekday();
  if (weekday == NSUndefinedDateComponent) return weekday;
  // Sunday (1) becomes 7 and Tuesday (3) becomes 2. The week is not moved back, so a Sunday of ISO
  // week 20 still shows week 21 in the components.
  return weekday <= kSunday ? kISOSunday : weekday - 1;
}

// Works on a copy of the fields and writes back only week and weekday. The move starts from the
// stored week, so setting Sunday twice takes week 20 to 21 and then to 22. An undefined weekday
// leaves the week alone.
void setISO8601Weekday(const Ref<NSDateComponents>& self, NSInteger isoWeekday) {
  DateFields fields = self->fields();
  storeISOWeekday(fields, isoWeekday);
  self->setWeek(fields.week);
  self->setWeekday(fields.weekday);
}

}  // namespace zv
