/*
 * Splits a percent format into ICU date patterns. The main loop gathers plain text until it meets
 * a conversion, then stores the quoted text and the conversion's pattern, which comes from a table
 * or, for x, X and c, from the locale's own styles. Texts and conversions therefore alternate,
 * beginning and ending with a text that may be empty.
 */
#include "ZVFoundation/Platform/Calendars/Private/PercentFormat.h"

#include <unicode/smpdtfmt.h>

#include <memory>
#include <utility>

namespace zv {
namespace {

struct Conversion {
  char16_t letter;
  const char16_t* pattern;
  /// The pattern of a number without its leading zeros.
  const char16_t* unpadded = pattern;
};

constexpr Conversion kConversions[] = {
    {u'a', u"EEE"},
    {u'A', u"EEEE"},
    {u'b', u"MMM"},
    {u'B', u"MMMM"},
    {u'd', u"dd", u"d"},
    {u'e', u"d"},
    {u'F', u"SSS"},
    {u'H', u"HH", u"H"},
    {u'I', u"hh", u"h"},
    {u'j', u"DDD", u"D"},
    {u'm', u"MM", u"M"},
    {u'M', u"mm", u"m"},
    {u'p', u"a"},
    {u'S', u"ss", u"s"},
    {u'y', u"yy"},
    {u'Y', u"y"},
    {u'z', u"Z"},
    {u'Z', u"VV"},
    {u'w', kWeekdayNumberPattern},
};

icu::UnicodeString patternOfStyles(icu::DateFormat::EStyle date, icu::DateFormat::EStyle time,
                                   const icu::Locale& locale) {
  const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(date, time, locale));
  icu::UnicodeString pattern;
  // If ICU gives no SimpleDateFormat, the pattern stays empty and the caller treats the conversion
  // as unknown.
  if (const auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get())) simple->toPattern(pattern);
  return pattern;
}

/// Empty for a letter that is no conversion.
icu::UnicodeString patternOfConversion(char16_t letter, bool isUnpadded, const icu::Locale& locale) {
  using icu::DateFormat;
  if (letter == u'x') return patternOfStyles(DateFormat::kShort, DateFormat::kNone, locale);
  if (letter == u'X') return patternOfStyles(DateFormat::kNone, DateFormat::kMedium, locale);
  if (letter == u'c') return patternOfStyles(DateFormat::kMedium, DateFormat::kMedium, locale);
  for (const Conversion& conversion : kConversions) {
    if (conversion.letter == letter) return isUnpadded ? conversion.unpadded : conversion.pattern;
  }
  return {};
}

// Quotes the text so that ICU does not read its letters as fields: o'clock becomes 'o''clock'.
icu::UnicodeString patternOfText(icu::UnicodeString text) {
  text.findAndReplace(u"'", u"''");
  // A pair of quotes is a quote even at the start, so those at the start stay outside the literal.
  int32_t start = 0;
  while (text.charAt(start) == u'\'') ++start;
  // Empty text must stay bare, because a pair of quotes around nothing would print an apostrophe.
  // Text of quotes alone is already complete once they are doubled.
  return start == text.length() ? text : text.insert(start, u'\'').append(u'\'');
}

}  // namespace

std::vector<icu::UnicodeString> translatePercentFormat(std::u16string_view format,
                                                       const icu::Locale& locale) {
  std::vector<icu::UnicodeString> patterns;
  icu::UnicodeString text;
  while (!format.empty()) {
    const bool isUnpadded = format.starts_with(u"%1");
    const std::size_t length = isUnpadded ? 3 : 2;
    const bool mayBeConversion = format.starts_with(u'%') && format.size() >= length;
    const auto pattern =
        mayBeConversion ? patternOfConversion(format[length - 1], isUnpadded, locale) : icu::UnicodeString();
    if (pattern.isEmpty()) {
      text += format.front();
      // "%%" leaves one percent sign and is skipped whole, so the "d" of "%%d" is plain text.
      // Otherwise one character goes, and the rest of an unknown conversion is read as text next.
      format.remove_prefix(format.starts_with(u"%%") ? 2 : 1);
    } else {
      // Emptying the text here starts the next run: "%d. %1m" gives an empty text, "dd", "'. '",
      // "M" and an empty text.
      patterns.push_back(patternOfText(std::exchange(text, {})));
      patterns.push_back(pattern);
      format.remove_prefix(length);
    }
  }
  patterns.push_back(patternOfText(text));
  return patterns;
}

}  // namespace zv
