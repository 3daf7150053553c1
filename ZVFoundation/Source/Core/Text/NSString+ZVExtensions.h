#pragma once

#include <array>
#include <optional>

#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSCharacterSet.h"
#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// A length-prefixed byte string: the first byte is the length of the text that follows.
using PascalString = std::array<unsigned char, 256>;

namespace detail {

/// `text` as a string of the class `String`; nil for nil.
template <class String>
Ref<String> asStringOfClass(const Ref<NSString>& text) {
  if constexpr (std::same_as<String, NSString>) {
    return text;
  } else {
    return text ? make<String>(std::u16string(text->characters())) : nullptr;
  }
}

ZV_EXPORT NSStringEncoding encodingOrLatin1(const Ref<NSString>& name);

}  // namespace detail

/// \name Constructors
/// Each makes a string of the class `String`, or gives nil for nil and for bytes that do not decode.
///
///     auto text = stringWithData<NSMutableString>(body, NSUTF8StringEncoding);
/// @{
template <std::derived_from<NSString> String = NSString>
Ref<String> stringWithCharacter(unichar character) {
  return make<String>(std::u16string(1, character));
}

/// The horizontal ellipsis, U+2026.
template <std::derived_from<NSString> String = NSString>
Ref<String> ellipse() {
  return stringWithCharacter<String>(u'\u2026');
}

template <std::derived_from<NSString> String = NSString>
Ref<String> stringWithData(const Ref<NSData>& data, NSStringEncoding encoding) {
  return data ? detail::asStringOfClass<String>(NSString::stringWithBytes(data->view(), encoding)) : nullptr;
}

/// Takes an IANA character-set name. An unknown one is read as ISO Latin-1, which accepts any bytes.
template <std::derived_from<NSString> String = NSString>
Ref<String> stringWithData(const Ref<NSData>& data, const Ref<NSString>& textEncodingName) {
  return stringWithData<String>(data, detail::encodingOrLatin1(textEncodingName));
}

template <std::derived_from<NSString> String = NSString>
Ref<String> stringWithPascalString(const unsigned char* text, NSStringEncoding encoding) {
  return text ? stringWithData<String>(NSData::dataWithBytes(text + 1, text[0]), encoding) : nullptr;
}

template <std::derived_from<NSString> String = NSString>
Ref<String> stringWithFileSystemRepresentation(const char* path) {
  return path ? detail::asStringOfClass<String>(NSString::stringWithFileSystemBytes(path)) : nullptr;
}
/// @}

/// Nothing when the text does not convert, or needs more than `maxLength - 1` or 255 bytes.
ZV_EXPORT std::optional<PascalString> pascalStringUsingEncoding(const Ref<NSString>& self,
                                                                NSStringEncoding encoding,
                                                                NSInteger maxLength = sizeof(PascalString));

/// \name Tests
/// A nil or empty argument always matches; callers rely on it. A nil receiver passes no test.
/// @{
ZV_EXPORT bool beginsWithString(const Ref<NSString>& self, const Ref<NSString>& prefix,
                                NSStringCompareOptions options = 0);
ZV_EXPORT bool containsString(const Ref<NSString>& self, const Ref<NSString>& other,
                              NSStringCompareOptions options = 0);
ZV_EXPORT bool endsWithString(const Ref<NSString>& self, const Ref<NSString>& suffix,
                              NSStringCompareOptions options = 0);
ZV_EXPORT bool isEqualToString(const Ref<NSString>& self, const Ref<NSString>& other,
                               NSStringCompareOptions options);
ZV_EXPORT bool isEmpty(const Ref<NSString>& self);
/// Text without letters is both lower and upper case.
ZV_EXPORT bool isLowercase(const Ref<NSString>& self);
ZV_EXPORT bool isUppercase(const Ref<NSString>& self);
ZV_EXPORT bool isURL(const Ref<NSString>& self);
/// @}

/// \name Values
/// The numbers are 0 for a nil receiver.
/// @{

/// The length in UTF-8; 0 when the text has no UTF-8 form.
ZV_EXPORT NSUInteger byteCount(const Ref<NSString>& self);
ZV_EXPORT CGFloat CGFloatValue(const Ref<NSString>& self);
ZV_EXPORT NSInteger longValue(const Ref<NSString>& self);
/// The signed value with its bits read as unsigned: "-1" gives the largest value.
ZV_EXPORT std::uint32_t unsignedIntValue(const Ref<NSString>& self);
ZV_EXPORT NSUInteger unsignedIntegerValue(const Ref<NSString>& self);
ZV_EXPORT NSUInteger numberOfOccurrencesOfCharacterInString(const Ref<NSString>& self, unichar character);

/// The numbers of a list. An empty component ends the list, and one that is no number gives 0.
ZV_EXPORT Ref<NSArray> longLongComponentsSeparatedByString(const Ref<NSString>& self,
                                                           const Ref<NSString>& separator);

/// One byte for each pair of characters, read as far as they are hexadecimal digits (0 if not at
/// all). Nil for an odd length.
ZV_EXPORT Ref<NSMutableData> hexStringData(const Ref<NSString>& self);

/// The first member of `set` and those that follow it without a gap, also beyond `range`.
ZV_EXPORT NSRange rangeOfCharactersFromSet(const Ref<NSString>& self, const Ref<NSCharacterSet>& set,
                                           NSStringCompareOptions options = 0);
ZV_EXPORT NSRange rangeOfCharactersFromSet(const Ref<NSString>& self, const Ref<NSCharacterSet>& set,
                                           NSStringCompareOptions options, NSRange range);
/// @}

/// \name Transformations
/// @{

/// Trims line ends as well.
ZV_EXPORT Ref<NSString> stringByTrimmingWhitespace(const Ref<NSString>& self);
/// The range may reach beyond the end.
ZV_EXPORT Ref<NSMutableString> substringWithoutRange(const Ref<NSString>& self, NSRange range);
/// "fooBar" gives "foo bar", and "URLString" gives "url string".
ZV_EXPORT Ref<NSString> lowercaseSpacedString(const Ref<NSString>& self);
ZV_EXPORT Ref<NSMutableString> stringByRaisingCaseOfFirstCharacter(const Ref<NSString>& self);
/// Escapes each character that may not stand in a URL ("%" and "#" among them) and each one of the last
/// argument, but none of `charactersToLeaveUnescaped`; either may be nil. Nil when the encoding cannot
/// hold the text.
ZV_EXPORT Ref<NSString> stringByAddingPercentEscapesUsingEncoding(
    const Ref<NSString>& self, NSStringEncoding encoding, const Ref<NSString>& charactersToLeaveUnescaped,
    const Ref<NSString>& legalURLCharactersToBeEscaped);
/// @}

/// \name Edits
/// An index outside the string raises `NSRangeException` and changes nothing.
/// @{
ZV_EXPORT void appendCharacter(const Ref<NSMutableString>& self, unichar character);
ZV_EXPORT void appendCharacters(const Ref<NSMutableString>& self, const unichar* characters,
                                NSUInteger length);
/// Gives the number of replacements.
ZV_EXPORT NSUInteger replaceOccurrencesOfString(const Ref<NSMutableString>& self, const Ref<NSString>& target,
                                                const Ref<NSString>& replacement,
                                                NSStringCompareOptions options = NSLiteralSearch);
ZV_EXPORT void deleteCharacterAtIndex(const Ref<NSMutableString>& self, NSUInteger index);
ZV_EXPORT void deleteLastCharacter(const Ref<NSMutableString>& self);
/// @}

/// \name Paths
/// @{

/// The first path of the series "name.txt", "name 1.txt", "name 2.txt" at which nothing exists. A
/// name that ends in digits counts on from them. Another process may take the path first.
ZV_EXPORT Ref<NSString> stringByMakingPathUnique(const Ref<NSString>& self);
/// Resolves symbolic links and alias files along the path; what cannot be resolved stays.
ZV_EXPORT Ref<NSString> stringByResolvingAliasesInPath(const Ref<NSString>& self);
/// @}

}  // namespace zv
