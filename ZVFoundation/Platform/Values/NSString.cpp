#include "ZVFoundation/Platform/Values/NSString.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSCharacterSet.h"
#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/Private/ICUString.h"
#include "ZVFoundation/Platform/Values/Private/NumberText.h"
#include "ZVFoundation/Platform/Values/Private/PercentEscapes.h"
#include "ZVFoundation/Platform/Values/Private/TextSearch.h"

namespace zv {
namespace {

Ref<NSString> stringOrNil(std::optional<std::u16string> units) {
  return units ? make<NSString>(std::move(*units)) : nullptr;
}

std::u16string_view withoutLeadingWhitespace(std::u16string_view text) {
  while (!text.empty() && u_isUWhiteSpace(text.front())) text.remove_prefix(1);
  return text;
}

std::u16string_view slice(std::u16string_view text, NSRange range) {
  checkRange(range, text.size());
  return text.substr(range.location, range.length);
}

Ref<NSString> withCase(std::u16string_view units,
                       icu::UnicodeString& (icu::UnicodeString::*change)(const icu::Locale&)) {
  icu::UnicodeString text = toICU(units);
  (text.*change)(icu::Locale::getRoot());
  return unitsOf(text);
}

}  // namespace

RefCounted* detail::newString(std::string_view utf8) { return new NSString(toUTF16(utf8)); }

RefCounted* detail::newString(std::u16string_view units) { return new NSString(std::u16string(units)); }

bool detail::holdsText(const RefCounted* object, std::string_view utf8) {
  return holdsText(object, toUTF16(utf8));
}

bool detail::holdsText(const RefCounted* object, std::u16string_view units) {
  const auto* string = dynamic_cast<const NSString*>(object);
  return string && string->characters() == units;
}

NSString::NSString(std::u16string units) : _units(std::move(units)), _isKnownASCII(isASCII(_units)) {}

Ref<NSString> NSString::stringWithBytes(std::string_view bytes, NSStringEncoding encoding) {
  return stringOrNil(decodeText(bytes, encoding));
}

Ref<NSString> NSString::stringWithUTF8String(const char* text) {
  return text ? stringWithBytes(text, NSUTF8StringEncoding) : nullptr;
}

unichar NSString::characterAtIndex(NSUInteger index) const {
  checkIndex(index, length());
  return _units[index];
}

std::optional<std::string> NSString::cStringUsingEncoding(NSStringEncoding encoding) const {
  return encodeText(_units, encoding);
}

bool NSString::getCString(std::span<char> buffer) const {
  if (_units.size() >= buffer.size() || !std::in_range<int32_t>(buffer.size())) return false;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(buffer.data(), static_cast<int32_t>(buffer.size()), nullptr, _units.data(),
              static_cast<int32_t>(_units.size()), &status);
  return status == U_ZERO_ERROR;  // Anything else, even a warning, means that the NUL is missing.
}

Ref<NSData> NSString::dataUsingEncoding(NSStringEncoding encoding) const {
  const std::optional<std::string> bytes = encodeText(_units, encoding);
  return bytes ? NSData::dataWithBytes(*bytes) : nullptr;
}

NSStringCompareOptions NSString::effectiveOptions(const NSString& other,
                                                  NSStringCompareOptions options) const {
  return _isKnownASCII && other._isKnownASCII ? options | NSLiteralSearch : options;
}

bool NSString::isEqualToString(const Ref<NSString>& other) const { return other && other->_units == _units; }

NSComparisonResult NSString::compare(const Ref<NSObject>& other) const {
  const auto* string = dynamic_cast<const NSString*>(other.get());
  return string ? compareText(_units, string->_units, 0) : NSObject::compare(other);
}

NSComparisonResult NSString::compare(const Ref<NSString>& other, NSStringCompareOptions options) const {
  return compareText(_units, other->_units, options);
}

NSComparisonResult NSString::compare(const Ref<NSString>& other, NSStringCompareOptions options,
                                     NSRange range) const {
  return compareText(slice(_units, range), other->_units, options);
}

NSComparisonResult NSString::caseInsensitiveCompare(const Ref<NSString>& other) const {
  return compare(other, NSCaseInsensitiveSearch);
}

NSComparisonResult NSString::localizedCompare(const Ref<NSString>& other) const {
  return collateText(_units, other->_units, false);
}

NSComparisonResult NSString::localizedCaseInsensitiveCompare(const Ref<NSString>& other) const {
  return collateText(_units, other->_units, true);
}

NSRange NSString::rangeOfString(const Ref<NSString>& needle, NSStringCompareOptions options) const {
  return rangeOfString(needle, options, wholeRange());
}

NSRange NSString::rangeOfString(const Ref<NSString>& needle, NSStringCompareOptions options,
                                NSRange range) const {
  NSRange match = TextSearch(slice(_units, range), needle->_units, effectiveOptions(*needle, options)).next();
  if (match.isFound()) match.location += range.location;
  return match;
}

NSRange NSString::rangeOfCharacterFromSet(const Ref<NSCharacterSet>& set, NSStringCompareOptions options,
                                          NSRange range) const {
  checkRange(range, length());
  const NSUInteger steps =
      (options & NSAnchoredSearch) != 0 ? std::min<NSUInteger>(range.length, 1) : range.length;
  for (NSUInteger step = 0; step < steps; ++step) {
    const NSUInteger index =
        (options & NSBackwardsSearch) != 0 ? range.end() - 1 - step : range.location + step;
    if (set->characterIsMember(_units[index])) return {index, 1};
  }
  return NSNotFoundRange;
}

Ref<NSString> NSString::substringWithRange(NSRange range) const { return slice(_units, range); }

Ref<NSString> NSString::substringFromIndex(NSUInteger index) const {
  checkRange({index, 0}, length());
  return characters().substr(index);
}

Ref<NSString> NSString::stringByAppendingString(const Ref<NSString>& other) const {
  return make<NSString>(_units + other->_units);
}

Ref<NSString> NSString::stringByReplacingOccurrencesOfString(const Ref<NSString>& target,
                                                             const Ref<NSString>& replacement,
                                                             NSStringCompareOptions options) const {
  NSMutableString edited(_units);
  edited.replaceOccurrencesOfString(target, replacement, options, wholeRange());
  return make<NSString>(std::move(edited._units));
}

Ref<NSString> NSString::stringByTrimmingCharactersInSet(const Ref<NSCharacterSet>& set) const {
  std::u16string_view rest = _units;
  while (!rest.empty() && set->characterIsMember(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && set->characterIsMember(rest.back())) rest.remove_suffix(1);
  return rest;
}

Ref<NSString> NSString::lowercaseString() const { return withCase(_units, &icu::UnicodeString::toLower); }

Ref<NSString> NSString::uppercaseString() const { return withCase(_units, &icu::UnicodeString::toUpper); }

Ref<NSArray> NSString::componentsSeparatedByString(const Ref<NSString>& separator) const {
  NSArray::Storage components;
  TextSearch search(_units, separator->_units, NSLiteralSearch);
  NSUInteger start = 0;
  for (NSRange match = search.next(); match.isFound(); match = search.next()) {
    components.emplace_back(characters().substr(start, match.location - start));
    start = match.end();
  }
  components.emplace_back(characters().substr(start));
  return make<NSArray>(std::move(components));
}

Ref<NSString> NSString::stringByReplacingPercentEscapesUsingEncoding(NSStringEncoding encoding) const {
  return stringOrNil(replacePercentEscapes(_units, encoding));
}

int NSString::intValue() const { return readInt(withoutLeadingWhitespace(_units)).value; }

NSInteger NSString::integerValue() const { return readInteger(withoutLeadingWhitespace(_units)).value; }

double NSString::doubleValue() const { return readDouble(withoutLeadingWhitespace(_units)).value; }

bool NSString::boolValue() const {
  return withoutLeadingWhitespace(_units).find_first_of(u"YyTt") == 0 || integerValue() != 0;
}

Ref<NSString> NSString::copy() const { return cast<NSString>(copyObject()); }

Ref<NSMutableString> NSString::mutableCopy() const { return make<NSMutableString>(_units); }

bool NSString::isEqual(const Ref<NSObject>& other) const { return detail::holdsText(other.get(), _units); }

NSUInteger NSString::hash() const { return std::hash<std::u16string>{}(_units); }

Ref<NSString> NSString::description() const { return copy(); }

Ref<NSObject> NSString::copyObject() const { return this; }

Ref<NSObject> NSString::mutableCopyObject() const { return mutableCopy(); }

void NSMutableString::appendCharacters(std::u16string_view units) {
  _isKnownASCII = _isKnownASCII && isASCII(units);
  _units += units;
}

void NSMutableString::replaceCharactersInRange(NSRange range, const Ref<NSString>& replacement) {
  checkRange(range, length());
  _isKnownASCII = replacement->_isKnownASCII && _isKnownASCII;
  _units.replace(range.location, range.length, replacement->_units);
}

NSUInteger NSMutableString::replaceOccurrencesOfString(const Ref<NSString>& target,
                                                       const Ref<NSString>& replacement,
                                                       NSStringCompareOptions options, NSRange range) {
  checkNotNil(target, "target");
  checkNotNil(replacement, "replacement");

  std::vector<NSRange> matches;
  TextSearch search(slice(_units, range), target->_units, effectiveOptions(*target, options));
  for (NSRange match = search.next(); match.isFound(); match = search.next()) {
    matches.push_back({range.location + match.location, match.length});
  }
  if (matches.empty()) return 0;
  if ((options & NSBackwardsSearch) != 0) std::reverse(matches.begin(), matches.end());

  std::u16string edited;
  edited.reserve(length());
  NSUInteger copied = 0;
  for (const NSRange match : matches) {
    edited.append(_units, copied, match.location - copied).append(replacement->_units);
    copied = match.end();
  }
  edited.append(_units, copied);
  _isKnownASCII = _isKnownASCII && replacement->_isKnownASCII;
  _units = std::move(edited);
  return matches.size();
}

Ref<NSObject> NSMutableString::copyObject() const { return characters(); }

}  // namespace zv
