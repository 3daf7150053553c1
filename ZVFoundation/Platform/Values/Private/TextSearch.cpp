/*
 * Finds and compares UTF-16 text under the search options, on the principle that two texts are the
 * same when their folded forms have the same units. `TextSearch` folds text and needle once, when
 * it is built, and records in `_origins` where each folded character came from. Each call of
 * `next` then searches the window from `_begin` to `_end`, maps the hit back to the caller's
 * indexes and shrinks the window. `compareText` tries a plain ASCII pass before it pays for
 * folding, and `collateText` falls back on it when no collator can be had.
 */
#include "ZVFoundation/Platform/Values/Private/TextSearch.h"

#include <unicode/normalizer2.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "ZVFoundation/Platform/Machine/Private/UserLocale.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Values/Private/CodePoints.h"
#include "ZVFoundation/Platform/Values/Private/ICUString.h"

namespace zv {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;

// False only for a literal search that minds case, where the units are compared as they stand.
bool needsFolding(NSStringCompareOptions options) {
  return (options & NSCaseInsensitiveSearch) != 0 || (options & NSLiteralSearch) == 0;
}

const icu::Normalizer2& decomposer() {
  UErrorCode status = U_ZERO_ERROR;
  static const icu::Normalizer2* const instance = icu::Normalizer2::getNFDInstance(status);
  return *instance;
}

char16_t foldASCII(char16_t unit, NSStringCompareOptions options) {
  const bool lowers = (options & NSCaseInsensitiveSearch) != 0 && unit >= u'A' && unit <= u'Z';
  return lowers ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

/// The length of the character at the start of `text`, with its accents unless the search is literal.
std::size_t characterLength(std::u16string_view text, NSStringCompareOptions options) {
  std::size_t length = firstCodePoint(text).size();
  // A unit below 0x80 starts a character of its own, so the loop ends there without asking ICU.
  // For "e", U+0301, "x" the length grows from 1 to 2 and stops at "x".
  while ((options & NSLiteralSearch) == 0 && length < text.size() && text[length] >= 0x80) {
    std::size_t next = length;
    UChar32 following = 0;
    U16_NEXT(text, next, text.size(), following);
    if (decomposer().hasBoundaryBefore(following)) break;
    length = next;
  }
  return length;
}

void appendFolded(std::u16string& folded, std::u16string_view character, NSStringCompareOptions options) {
  if (character.size() == 1 && character.front() < 0x80) {
    folded += foldASCII(character.front(), options);
    return;
  }
  icu::UnicodeString text = toICU(character);
  UErrorCode status = U_ZERO_ERROR;
  // Decomposing comes before case folding: U+00C9 becomes "E" and U+0301, then "e" and U+0301, the
  // same units that a plain "e" with a combining accent gives.
  if ((options & NSLiteralSearch) == 0) text = decomposer().normalize(text, status);
  if ((options & NSCaseInsensitiveSearch) != 0) text.foldCase();
  folded += unitsOf(text);
}

/// The form in which texts that are the same under `options` have the same units. `didReach` is
/// told the index of each character, and of the end, with the length of the result so far.
template <class Observer>
std::u16string fold(std::u16string_view text, NSStringCompareOptions options, Observer didReach) {
  std::u16string folded;
  folded.reserve(text.size());
  for (std::size_t index = 0; index < text.size();) {
    const std::size_t length = characterLength(text.substr(index), options);
    // Told before the append, so the folded size is the place where this character's folded form
    // begins.
    didReach(index, folded.size());
    appendFolded(folded, text.substr(index, length), options);
    index += length;
  }
  didReach(text.size(), folded.size());
  return folded;
}

std::u16string fold(std::u16string_view text, NSStringCompareOptions options) {
  return fold(text, options, [](std::size_t, std::size_t) {});
}

/// Removes the digits at the start of `text` and gives them without their leading zeros.
std::u16string_view takeNumber(std::u16string_view& text) {
  const std::u16string_view digits = text.substr(0, text.find_first_not_of(u"0123456789"));
  text.remove_prefix(digits.size());
  // "007" gives "7". "000" has no other digit, so the minimum cuts at 3 and zero is an empty view.
  return digits.substr(std::min(digits.find_first_not_of(u'0'), digits.size()));
}

// Numbers are never converted, so their length cannot overflow. Without leading zeros the longer
// run of digits is the larger number: in "a12" and "a9" the sizes 2 and 1 decide before any digit
// is looked at. Equal numbers such as "01" and "1" are passed over, and the walk goes on behind
// them.
NSComparisonResult compareNumerically(std::u16string_view left, std::u16string_view right) {
  const auto isDigit = [](char16_t unit) { return unit >= u'0' && unit <= u'9'; };
  while (!left.empty() && !right.empty()) {
    if (isDigit(left.front()) && isDigit(right.front())) {
      const std::u16string_view first = takeNumber(left);
      const std::u16string_view second = takeNumber(right);
      if (first != second) {
        return compareValues(std::pair(first.size(), first), std::pair(second.size(), second));
      }
    } else if (left.front() == right.front()) {
      left.remove_prefix(1);
      right.remove_prefix(1);
    } else {
      break;
    }
  }
  return compareValues(left, right);
}

/// Decides without allocating, unless it meets a unit outside ASCII first.
std::optional<NSComparisonResult> compareASCII(std::u16string_view left, std::u16string_view right,
                                               NSStringCompareOptions options) {
  for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
    // The bitwise "or" reaches 0x80 when either unit is outside ASCII, and the caller then has to
    // compare the whole texts.
    if ((left[i] | right[i]) >= 0x80) return std::nullopt;
    const NSComparisonResult order = compareValues(foldASCII(left[i], options), foldASCII(right[i], options));
    if (order != NSOrderedSame) return order;
  }
  return compareValues(left.size(), right.size());
}

// Each thread has its own collator, which matters because `collateText` changes its strength. It
// is opened again only when the locale's name differs from the stored one; a failed open is
// remembered too, and is not tried again until the name changes.
UCollator* userCollator() {
  thread_local std::string locale;
  thread_local CHandle<UCollator, ucol_close> collator;
  if (std::string current = userLocaleIdentifier("LC_COLLATE"); current != locale) {
    UErrorCode status = U_ZERO_ERROR;
    collator.reset(ucol_open(current.c_str(), &status));
    locale = std::move(current);
  }
  return collator.get();
}

}  // namespace

TextSearch::TextSearch(std::u16string_view text, std::u16string_view needle, NSStringCompareOptions options)
    : _options(options), _text(text), _needle(needle), _end(text.size()) {
  if (needsFolding(options)) foldBoth();
}

void TextSearch::foldBoth() {
  _foldedNeedle = fold(_needle, _options);

  // An anchored match lies at one end, and spans two units at most for each one of the needle.
  std::size_t offset = 0;
  // The needle is folded first because `reach` depends on its size. With 3 folded units `reach` is
  // 8; backwards in a text of 100 units `offset` is 92, and is added to each origin so that
  // indexes still count from the start of the caller's text.
  if ((_options & NSAnchoredSearch) != 0) {
    const std::size_t reach = std::min(_text.size(), 2 * _foldedNeedle.size() + 2);
    offset = (_options & NSBackwardsSearch) != 0 ? _text.size() - reach : 0;
    _text = _text.substr(offset, reach);
  }
  _foldedText = fold(_text, _options, [&](std::size_t index, std::size_t foldedIndex) {
    // Pads the units since the last character start. U+00E9 followed by "a" folds to three units,
    // and the origins become 0, `NSNotFound`, 1, 2; the last one is the end of the text.
    _origins.resize(foldedIndex, NSNotFound);
    _origins.push_back(offset + index);
  });
  _text = _foldedText;
  _needle = _foldedNeedle;
  // `_end` still held the unfolded length, which may differ from the folded one.
  _end = _text.size();
}

std::size_t TextSearch::nextCandidate() const {
  const std::u16string_view rest = _text.substr(_begin, _end - _begin);
  const bool backwards = (_options & NSBackwardsSearch) != 0;
  if ((_options & NSAnchoredSearch) != 0) {
    if (backwards) return rest.ends_with(_needle) ? _end - _needle.size() : npos;
    return rest.starts_with(_needle) ? _begin : npos;
  }
  const std::size_t found = backwards ? rest.rfind(_needle) : rest.find(_needle);
  return found == npos ? npos : _begin + found;
}

// A match must begin and end between characters. A non-literal search for "e" in U+00E9 hits
// folded unit 0, but its end, 1, lies inside the character, so the hit is refused.
NSRange TextSearch::rangeInText(std::size_t position) const {
  if (_origins.empty()) return {position, _needle.size()};
  const NSUInteger start = _origins[position];
  const NSUInteger end = _origins[position + _needle.size()];
  return start == NSNotFound || end == NSNotFound ? NSNotFoundRange : NSRange{start, end - start};
}

NSRange TextSearch::next() {
  // An empty needle would match on every call and consume nothing, so a caller's loop would not
  // end.
  if (_needle.empty()) return NSNotFoundRange;
  for (std::size_t position = 0; (position = nextCandidate()) != npos;) {
    const NSRange match = rangeInText(position);
    // A refused hit gives up one unit only, since a true match may overlap it. Backwards, with a
    // needle of 2 units hit at 5, `_end` becomes 5 after a match and 6 after a refusal.
    const std::size_t consumed = match.isFound() ? _needle.size() : 1;
    if ((_options & NSAnchoredSearch) != 0) {
      // Empties the window: an anchored search has one place to look, and the following call finds
      // nothing.
      _begin = _end;
    } else if ((_options & NSBackwardsSearch) != 0) {
      _end = position + _needle.size() - consumed;
    } else {
      _begin = position + consumed;
    }
    if (match.isFound()) return match;
  }
  return NSNotFoundRange;
}

NSComparisonResult compareText(std::u16string_view left, std::u16string_view right,
                               NSStringCompareOptions options) {
  if ((options & NSNumericSearch) != 0) return compareNumerically(fold(left, options), fold(right, options));
  if (const auto order = compareASCII(left, right, options)) return *order;
  if (!needsFolding(options)) return compareValues(left, right);
  return compareValues(fold(left, options), fold(right, options));
}

NSComparisonResult collateText(std::u16string_view left, std::u16string_view right, bool ignoresCase) {
  UCollator* collator = userCollator();
  if (!collator) return compareText(left, right, ignoresCase ? NSCaseInsensitiveSearch : 0);
  // Set on each call because the cached collator keeps the strength of the call before. Secondary
  // strength still tells accents apart but not case; tertiary tells both.
  ucol_setStrength(collator, ignoresCase ? UCOL_SECONDARY : UCOL_TERTIARY);
  return static_cast<NSComparisonResult>(ucol_strcoll(collator, left.data(),
                                                      static_cast<int32_t>(left.size()), right.data(),
                                                      static_cast<int32_t>(right.size())));
}

}  // namespace zv
