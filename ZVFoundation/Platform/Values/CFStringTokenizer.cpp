#include "ZVFoundation/Platform/Values/CFStringTokenizer.h"

#include <unicode/ubrk.h>

#include <algorithm>

#include "ZVFoundation/Platform/Calendars/NSLocale.h"
#include "ZVFoundation/Platform/Machine/Private/UserLocale.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Values/Private/CText.h"

namespace zv {
namespace {

using BreakIterator = CHandle<UBreakIterator, ubrk_close>;

/// The options' unit; attribute bits start above it.
constexpr CFStringTokenizerOptions kUnitMask = 0xFF;

/// `text` must outlive the iterator.
BreakIterator openBreakIterator(UBreakIteratorType unit, const std::string& locale,
                                std::u16string_view text) {
  NSAssert(std::in_range<std::int32_t>(text.size()), "The text is too long to be tokenized");
  UErrorCode status = U_ZERO_ERROR;
  BreakIterator breaks(
      ubrk_open(unit, locale.c_str(), text.data(), static_cast<std::int32_t>(text.size()), &status));
  NSAssert(U_SUCCESS(status), "The rules for breaking text cannot be loaded: %s", u_errorName(status));
  return breaks;
}

std::vector<NSRange> findTokens(std::u16string_view text, NSRange range, UBreakIteratorType unit,
                                const std::string& locale) {
  checkRange(range, text.size());
  const auto breaks = openBreakIterator(unit, locale, text.substr(range.location, range.length));
  std::vector<NSRange> tokens;
  NSUInteger start = 0;
  for (auto end = ubrk_next(breaks.get()); end != UBRK_DONE; end = ubrk_next(breaks.get())) {
    const bool isGap = unit == UBRK_WORD && ubrk_getRuleStatus(breaks.get()) < UBRK_WORD_NONE_LIMIT;
    if (!isGap) tokens.push_back({range.location + start, end - start});
    start = end;
  }
  return tokens;
}

}  // namespace

CFStringTokenizer::CFStringTokenizer(const Ref<NSString>& string, NSRange range,
                                     CFStringTokenizerOptions options, const Ref<NSLocale>& locale)
    : _options(options),
      // An identifier that ICU would read cut short or changed is an unknown one: the root's rules.
      _locale(locale ? exactCString(*locale->localeIdentifier()).value_or("")
                     : userLocaleIdentifier("LC_CTYPE")) {
  setString(string, range);
}

void CFStringTokenizer::setString(const Ref<NSString>& string, NSRange range) {
  const auto unit = (_options & kUnitMask) == kCFStringTokenizerUnitSentence ? UBRK_SENTENCE : UBRK_WORD;
  _tokens = string && range.isFound() ? findTokens(string->characters(), range, unit, _locale)
                                      : std::vector<NSRange>();
}

std::span<const NSRange> CFStringTokenizer::tokensFromIndex(NSUInteger index) const {
  return {std::ranges::lower_bound(_tokens, index, {}, &NSRange::location), _tokens.end()};
}

}  // namespace zv
