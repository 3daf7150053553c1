/*
 * Builds a date formatter whose pattern is the user's own, less its quoted literals and the fields
 * that the caller names. The pattern passes through the helpers as a plain string: literals go
 * first, so that letters inside them are not taken for fields, and then one field goes for each
 * letter. The formatter gets the result only after the last letter.
 */
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Values/NSCharacterSet.h"
#include "ZVFoundation/Source/Core/Formatters/NSDateFormatter+ZVExtensions.h"

namespace zv {
namespace {

using Pattern = std::u16string;

constexpr unichar kQuote = u'\'';
// A removed field ends where the next of these units begins, so its separator goes with it.
constexpr std::u16string_view kFieldLetters = u"GyMhHmsSEdDFwWakKZQ'";

/// Patterns use the no-break spaces as well as the plain one.
bool isSpace(unichar unit) { return NSCharacterSet::whitespaceCharacterSet()->characterIsMember(unit); }

bool isPunctuation(unichar unit) {
  return NSCharacterSet::punctuationCharacterSet()->characterIsMember(unit);
}

bool isPatternLetter(unichar unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

/// Joins what stood before and after a literal. At either end of the pattern the literal takes one
/// space along, and between two fields one separator stays.
Pattern joinAroundLiteral(Pattern head, const Pattern& tail) {
  if (head.empty()) return !tail.empty() && isSpace(tail.front()) ? tail.substr(1) : tail;

  // In "d 'de' MMMM" the head is "d " and the tail " MMMM". The tail brings its own space, so the
  // head gives up its one and "d MMMM" is left.
  const bool fieldFollows = !tail.empty() && isPatternLetter(tail.front());
  if (!fieldFollows && isSpace(head.back())) head.pop_back();
  // Without a space the two fields would touch: "H'h'mm" becomes "H mm".
  if (fieldFollows && isPatternLetter(head.back())) head += u' ';
  return head + tail;
}

Pattern withoutLiterals(Pattern pattern) {
  // Each pass takes out at least one quote, so the loop ends. A quote without a partner takes the
  // rest of the pattern with it.
  for (auto opening = pattern.find(kQuote); opening != Pattern::npos; opening = pattern.find(kQuote)) {
    const auto closing = pattern.find(kQuote, opening + 1);
    pattern = joinAroundLiteral(pattern.substr(0, opening),
                                closing == Pattern::npos ? Pattern() : pattern.substr(closing + 1));
  }
  return pattern;
}

/// Raises for an empty pattern.
Pattern withoutField(Pattern pattern, unichar letter) {
  checkIndex(0, pattern.size());
  Pattern otherFields(kFieldLetters);
  std::erase(otherFields, letter);

  // Taking "d" from "MMM d, y" erases from index 4 up to the "y" at 7, which gives "MMM y". When
  // no other field follows, the count exceeds what is left and erase stops at the end.
  if (const auto start = pattern.find(letter); start != Pattern::npos) {
    pattern.erase(start, pattern.find_first_of(otherFields, start) - start);
  }
  while (!pattern.empty() && (isPunctuation(pattern.back()) || isSpace(pattern.back()))) pattern.pop_back();
  return pattern;
}

}  // namespace

Ref<NSDateFormatter> dateFormatterWithCalendar(const Ref<NSCalendar>& calendar,
                                               NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle,
                                               const Ref<NSString>& withoutFields) {
  // Three arguments pick the template in the header, not this function again.
  auto formatter = dateFormatterWithCalendar(calendar, dateStyle, timeStyle);
  try {
    Pattern pattern = withoutLiterals(Pattern(formatter->dateFormat()->characters()));
    for (const unichar letter : withoutFields ? withoutFields->characters() : u"") {
      pattern = withoutField(std::move(pattern), letter);
    }
    // This comes last, so an exception above leaves the formatter with the pattern of its styles.
    formatter->setDateFormat(pattern);
  } catch (const NSException& exception) {
    NSLog("Warning: Exception raised in %@. Returning plain date formatter. Exception: %@",
          "dateFormatterWithCalendar:dateStyle:timeStyle:withoutFields:", exception);
  }
  return formatter;
}

}  // namespace zv
