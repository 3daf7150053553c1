/*
 * Supplies string tests, number and byte readers, transformations and edits as free functions over
 * the string classes. Many of the tests and number readers check for a nil receiver first; the
 * transformations and edits have no such check and need a real string. Several functions are thin
 * layers over another one here: the suffix test is a containment test with more options, and
 * deleting the last character goes through deleting at an index. Lengths and indexes count UTF-16
 * units.
 */
#include <algorithm>
#include <charconv>

#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Platform/Values/NSScanner.h"
#include "ZVFoundation/Platform/Values/NSURL.h"
#include "ZVFoundation/Platform/Values/Private/PercentEscapes.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

bool isNilOrEmpty(const Ref<NSString>& text) { return !text || text->length() == 0; }

/// Reads like `sscanf` with "%x": blanks and a sign may come first, and only the low bytes count.
std::uint8_t byteOfHexPair(std::u16string_view pair) {
  const std::array<char, 2> text{static_cast<char>(pair[0]), static_cast<char>(pair[1])};
  // `std::from_chars` accepts neither blanks nor a plus sign, and no minus for an unsigned value,
  // so one such character is stepped over by hand. " f" gives 0x0F, and "-1" gives 0 - 1, whose
  // low byte is 0xFF.
  const bool hasPrefix = std::string_view(" \t\n\v\f\r+-").find(text[0]) != std::string_view::npos;
  // Stays 0 when no digit follows: "zz" gives 0, while "4z" gives 4.
  unsigned value = 0;
  std::from_chars(text.begin() + (hasPrefix ? 1 : 0), text.end(), value, 16);
  return static_cast<std::uint8_t>(text[0] == '-' ? 0 - value : value);
}

}  // namespace

NSStringEncoding detail::encodingOrLatin1(const Ref<NSString>& name) {
  // A nil name and an unknown one both arrive here as an empty optional.
  return (name ? encodingForCharsetName(name->UTF8String()) : std::nullopt)
      .value_or(NSISOLatin1StringEncoding);
}

std::optional<PascalString> pascalStringUsingEncoding(const Ref<NSString>& self, NSStringEncoding encoding,
                                                      NSInteger maxLength) {
  const std::optional<std::string> bytes = self ? self->cStringUsingEncoding(encoding) : std::nullopt;
  // The limit is compared as a signed number, so a `maxLength` of 0 or less refuses even an empty
  // text, and 1 admits only that. The cap of 256 keeps the size at 255 or below, which the single
  // length byte can hold.
  if (!bytes || std::ssize(*bytes) >= std::min<NSInteger>(maxLength, sizeof(PascalString))) {
    return std::nullopt;
  }
  // The remaining elements start as zero, so a text of fewer than 255 bytes is also followed by a
  // zero byte.
  PascalString result{static_cast<unsigned char>(bytes->size())};
  std::copy(bytes->begin(), bytes->end(), result.begin() + 1);
  return result;
}

bool beginsWithString(const Ref<NSString>& self, const Ref<NSString>& prefix,
                      NSStringCompareOptions options) {
  // Going forwards, the first match is at 0 exactly when an anchored search finds one.
  if ((options & NSBackwardsSearch) == 0) options |= NSAnchoredSearch;
  // With `NSBackwardsSearch` the last match decides, so "abab" does not begin with "ab" under that
  // option. Anchoring is not added there, as it would pin the search to the end of the text.
  return self && (isNilOrEmpty(prefix) || self->rangeOfString(prefix, options).location == 0);
}

bool containsString(const Ref<NSString>& self, const Ref<NSString>& other, NSStringCompareOptions options) {
  return self && (isNilOrEmpty(other) || self->rangeOfString(other, options).isFound());
}

bool endsWithString(const Ref<NSString>& self, const Ref<NSString>& suffix, NSStringCompareOptions options) {
  // Together the two options pin the match to the end. Nil and empty arguments are dealt with by
  // `containsString`.
  return containsString(self, suffix, options | NSBackwardsSearch | NSAnchoredSearch);
}

bool isEqualToString(const Ref<NSString>& self, const Ref<NSString>& other, NSStringCompareOptions options) {
  return self && (isNilOrEmpty(other) || self->compare(other, options) == NSOrderedSame);
}

bool isEmpty(const Ref<NSString>& self) { return self && self->length() == 0; }

bool isLowercase(const Ref<NSString>& self) { return self && self->isEqualToString(self->lowercaseString()); }

bool isUppercase(const Ref<NSString>& self) { return self && self->isEqualToString(self->uppercaseString()); }

bool isURL(const Ref<NSString>& self) { return NSURL::URLWithString(self) != nullptr; }

NSUInteger byteCount(const Ref<NSString>& self) {
  return self ? self->cStringUsingEncoding(NSUTF8StringEncoding).value_or("").size() : 0;
}

CGFloat CGFloatValue(const Ref<NSString>& self) { return self ? self->doubleValue() : 0; }

NSInteger longValue(const Ref<NSString>& self) { return self ? self->longLongValue() : 0; }

std::uint32_t unsignedIntValue(const Ref<NSString>& self) {
  return self ? static_cast<std::uint32_t>(self->intValue()) : 0;
}

NSUInteger unsignedIntegerValue(const Ref<NSString>& self) {
  return static_cast<NSUInteger>(longValue(self));
}

NSUInteger numberOfOccurrencesOfCharacterInString(const Ref<NSString>& self, unichar character) {
  const std::u16string_view units = self ? self->characters() : u"";
  return static_cast<NSUInteger>(std::count(units.begin(), units.end(), character));
}

Ref<NSArray> longLongComponentsSeparatedByString(const Ref<NSString>& self, const Ref<NSString>& separator) {
  NSAssert(separator, "Invalid parameter: separator == nil");
  auto numbers = NSMutableArray::array();
  NSScanner scanner(self);
  // The scan fails when it already stands at a separator, and this is what ends the list at an
  // empty component: "1,2,,3" gives 1 and 2.
  for (Ref<NSString> component; scanner.scanUpToString(separator, &component);) {
    numbers->addObject(NSNumber::numberWithLongLong(component->longLongValue()));
    // The last component has no separator behind it, so the step is taken only while text remains.
    if (!scanner.isAtEnd()) scanner.setScanLocation(scanner.scanLocation() + separator->length());
  }
  return numbers;
}

Ref<NSMutableData> hexStringData(const Ref<NSString>& self) {
  // An even length guarantees two units to every `substr` below, which `byteOfHexPair` indexes
  // without a check. Empty text passes and gives empty data, not nil.
  if (!self || self->length() % 2 != 0) return nullptr;
  auto data = make<NSMutableData>();
  for (NSUInteger i = 0; i < self->length(); i += 2) {
    const std::uint8_t byte = byteOfHexPair(self->characters().substr(i, 2));
    data->appendBytes(&byte, 1);
  }
  return data;
}

NSRange rangeOfCharactersFromSet(const Ref<NSString>& self, const Ref<NSCharacterSet>& set,
                                 NSStringCompareOptions options) {
  return rangeOfCharactersFromSet(self, set, options, self->wholeRange());
}

NSRange rangeOfCharactersFromSet(const Ref<NSString>& self, const Ref<NSCharacterSet>& set,
                                 NSStringCompareOptions options, NSRange range) {
  NSRange run = self->rangeOfCharacterFromSet(set, options, range);
  // Each round searches from the end of the run to the end of the text and adds one unit if the
  // next member is right there. For digits in "a12b" the run starts as {1, 1}, grows to {1, 2},
  // and stops because nothing is found from 3 on.
  while (run.isFound() &&
         self->rangeOfCharacterFromSet(set, options, {run.end(), self->length() - run.end()}).location ==
             run.end()) {
    ++run.length;
  }
  return run;
}

Ref<NSString> stringByTrimmingWhitespace(const Ref<NSString>& self) {
  return self->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceAndNewlineCharacterSet());
}

Ref<NSMutableString> substringWithoutRange(const Ref<NSString>& self, NSRange range) {
  Ref<NSMutableString> result = self->mutableCopy();
  // The location is cut first, so that the subtraction below cannot wrap. For "hello" and {3, 10}
  // the length becomes 2 and "hel" is left; a location past the end deletes nothing.
  const NSUInteger location = std::min(range.location, self->length());
  result->deleteCharactersInRange({location, std::min(range.length, self->length() - location)});
  return result;
}

Ref<NSString> lowercaseSpacedString(const Ref<NSString>& self) {
  const auto unitAt = [&](NSUInteger index) { return self->substringWithRange({index, 1}); };
  NSMutableString result;
  for (NSUInteger i = 0; i < self->length(); ++i) {
    // A word begins at a unit that is not lower case and has a lower-case one after it. In
    // "URLString" only the "S" qualifies: "R" and "L" are followed by capitals, and the first unit
    // is excluded so that no space leads the result. The last unit has no successor, so "fooB"
    // gives "foob".
    const bool beginsWord =
        i > 0 && i + 1 < self->length() && !isLowercase(unitAt(i)) && isLowercase(unitAt(i + 1));
    if (beginsWord) result.appendCharacters(u" ");
    result.appendString(unitAt(i)->lowercaseString());
  }
  return result.copy();
}

Ref<NSMutableString> stringByRaisingCaseOfFirstCharacter(const Ref<NSString>& self) {
  Ref<NSMutableString> result = self->mutableCopy();
  // An empty text has no first unit to replace. Otherwise the rest keeps its case: "fooBar" gives
  // "FooBar".
  if (self->length() > 0) {
    result->replaceCharactersInRange({0, 1}, self->substringToIndex(1)->uppercaseString());
  }
  return result;
}

Ref<NSString> stringByAddingPercentEscapesUsingEncoding(const Ref<NSString>& self, NSStringEncoding encoding,
                                                        const Ref<NSString>& charactersToLeaveUnescaped,
                                                        const Ref<NSString>& legalURLCharactersToBeEscaped) {
  // Here the encoding goes last. The two character lists have the same type, so exchanging them
  // would still compile but reverse their meaning.
  return CFURLCreateStringByAddingPercentEscapes(self, charactersToLeaveUnescaped,
                                                 legalURLCharactersToBeEscaped, encoding);
}

void appendCharacter(const Ref<NSMutableString>& self, unichar character) {
  appendCharacters(self, &character, 1);
}

void appendCharacters(const Ref<NSMutableString>& self, const unichar* characters, NSUInteger length) {
  self->appendCharacters({characters, length});
}

NSUInteger replaceOccurrencesOfString(const Ref<NSMutableString>& self, const Ref<NSString>& target,
                                      const Ref<NSString>& replacement, NSStringCompareOptions options) {
  return self->replaceOccurrencesOfString(target, replacement, options, self->wholeRange());
}

void deleteCharacterAtIndex(const Ref<NSMutableString>& self, NSUInteger index) {
  self->deleteCharactersInRange({index, 1});
}

void deleteLastCharacter(const Ref<NSMutableString>& self) {
  // For an empty string the index wraps round to the largest `NSUInteger` and is treated like any
  // other index outside the string.
  deleteCharacterAtIndex(self, self->length() - 1);
}

}  // namespace zv
