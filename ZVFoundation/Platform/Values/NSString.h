#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ZVFoundation/Platform/Objects/Format.h"
#include "ZVFoundation/Platform/Values/TextEncoding.h"

namespace zv {

class NSArray;
class NSCharacterSet;
class NSData;
class NSMutableString;

/// Bits that steer a search or a comparison. Without `NSLiteralSearch`, canonically equivalent text
/// is the same: a precomposed letter matches the plain letter followed by its accent.
using NSStringCompareOptions = NSUInteger;
inline constexpr NSStringCompareOptions NSCaseInsensitiveSearch = 1;
inline constexpr NSStringCompareOptions NSLiteralSearch = 2;
inline constexpr NSStringCompareOptions NSBackwardsSearch = 4;
inline constexpr NSStringCompareOptions NSAnchoredSearch = 8;
inline constexpr NSStringCompareOptions NSNumericSearch = 64;

/// A sequence of UTF-16 units. An index or range outside it raises `NSRangeException`, and a nil
/// string argument `NSInvalidArgumentException` unless the operation gives nil a meaning.
///
/// Text converts to a `Ref<NSString>` by itself, so there is seldom a need to make one by hand.
class ZV_EXPORT NSString : public NSObject {
 public:
  NSString() = default;
  explicit NSString(std::u16string units);

  /// Nil when `bytes` are not valid in the encoding.
  static Ref<NSString> stringWithBytes(std::string_view bytes, NSStringEncoding encoding);
  /// Nil for a null pointer and for bytes that are not UTF-8.
  static Ref<NSString> stringWithUTF8String(const char* text);
  /// A path or file name as the kernel spells it; the inverse of `fileSystemRepresentation`.
  static Ref<NSString> stringWithFileSystemBytes(std::string_view bytes);

  /// See `formatString`.
  template <class... Arguments>
  static Ref<NSString> stringWithFormat(const Ref<NSString>& format, const Arguments&... arguments) {
    return formatString(format, formatArguments(arguments...));
  }

  NSUInteger length() const { return _units.size(); }
  unichar characterAtIndex(NSUInteger index) const;
  /// Valid while the string lives unchanged.
  std::u16string_view characters() const { return _units; }
  NSRange wholeRange() const { return {0, length()}; }

  /// A lone surrogate becomes U+FFFD.
  std::string UTF8String() const { return toUTF8(_units); }
  /// Nothing, or nil, when the encoding cannot hold the text.
  std::optional<std::string> cStringUsingEncoding(NSStringEncoding encoding) const;
  Ref<NSData> dataUsingEncoding(NSStringEncoding encoding) const;
  /// Writes the UTF-8 and a NUL, and makes no other copy, which suits a secret. False when they do
  /// not fit or the text holds a lone surrogate.
  bool getCString(std::span<char> buffer) const;

  /// \name Comparing and searching
  /// @{

  /// Unit for unit; false for nil.
  bool isEqualToString(const Ref<NSString>& other) const;
  NSComparisonResult compare(const Ref<NSObject>& other) const override;
  NSComparisonResult compare(const Ref<NSString>& other, NSStringCompareOptions options) const;
  /// Compares the receiver's `range` with the whole of `other`.
  NSComparisonResult compare(const Ref<NSString>& other, NSStringCompareOptions options, NSRange range) const;
  NSComparisonResult caseInsensitiveCompare(const Ref<NSString>& other) const;
  /// In the collation of the user's locale.
  NSComparisonResult localizedCompare(const Ref<NSString>& other) const;
  NSComparisonResult localizedCaseInsensitiveCompare(const Ref<NSString>& other) const;

  /// `NSNotFoundRange` when there is no match; the empty string never matches.
  NSRange rangeOfString(const Ref<NSString>& needle, NSStringCompareOptions options = 0) const;
  NSRange rangeOfString(const Ref<NSString>& needle, NSStringCompareOptions options, NSRange range) const;
  NSRange rangeOfCharacterFromSet(const Ref<NSCharacterSet>& set, NSStringCompareOptions options,
                                  NSRange range) const;
  /// @}

  /// \name New strings
  /// @{
  Ref<NSString> substringWithRange(NSRange range) const;
  Ref<NSString> substringFromIndex(NSUInteger index) const;
  Ref<NSString> substringToIndex(NSUInteger index) const { return substringWithRange({0, index}); }
  Ref<NSString> stringByAppendingString(const Ref<NSString>& other) const;
  Ref<NSString> stringByReplacingOccurrencesOfString(const Ref<NSString>& target,
                                                     const Ref<NSString>& replacement,
                                                     NSStringCompareOptions options = 0) const;
  Ref<NSString> stringByTrimmingCharactersInSet(const Ref<NSCharacterSet>& set) const;
  /// The same in every locale.
  Ref<NSString> lowercaseString() const;
  Ref<NSString> uppercaseString() const;
  /// Splits at every literal `separator`; empty pieces are kept.
  Ref<NSArray> componentsSeparatedByString(const Ref<NSString>& separator) const;
  /// Nil when an escape is malformed or the escaped bytes are not valid in the encoding.
  Ref<NSString> stringByReplacingPercentEscapesUsingEncoding(NSStringEncoding encoding) const;
  /// @}

  /// \name Numbers
  /// Each skips leading white space, reads as far as it can, gives 0 when there is no number and
  /// the nearest limit when the number is too large. The decimal point is "." in every locale.
  /// @{
  int intValue() const;
  NSInteger integerValue() const;
  long long longLongValue() const { return integerValue(); }
  double doubleValue() const;
  /// True when the text begins with Y, T (in either case) or a number other than zero.
  bool boolValue() const;
  /// @}

  /// \name Paths
  /// @{
  static Ref<NSString> pathWithComponents(const Ref<NSArray>& components);
  /// The bytes for a system call. Empty, which names no file, when the path holds a NUL or a lone
  /// surrogate that stands for no byte.
  std::string fileSystemRepresentation() const;
  bool isAbsolutePath() const { return _units.starts_with(u'/'); }
  /// An absolute path begins with the component "/"; a trailing slash is a last component "/".
  Ref<NSArray> pathComponents() const;
  Ref<NSString> lastPathComponent() const;
  /// What follows the last dot of the last component; a leading dot does not count.
  Ref<NSString> pathExtension() const;
  Ref<NSString> stringByAppendingPathComponent(const Ref<NSString>& component) const;
  Ref<NSString> stringByAppendingPathExtension(const Ref<NSString>& extension) const;
  Ref<NSString> stringByDeletingLastPathComponent() const;
  Ref<NSString> stringByDeletingPathExtension() const;
  Ref<NSString> stringByExpandingTildeInPath() const;
  /// Resolves the links of the part that exists, and keeps the rest.
  Ref<NSString> stringByResolvingSymlinksInPath() const;
  /// @}

  Ref<NSString> copy() const;
  Ref<NSMutableString> mutableCopy() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  Ref<NSString> description() const override;
  Ref<NSObject> copyObject() const override;
  Ref<NSObject> mutableCopyObject() const override;

 private:
  friend class NSMutableString;

  /// `options`, made literal when neither string can hold an accent: that is much faster.
  NSStringCompareOptions effectiveOptions(const NSString& other, NSStringCompareOptions options) const;

  std::u16string _units;
  bool _isKnownASCII = true;
};

class ZV_EXPORT NSMutableString : public NSString {
 public:
  using NSString::NSString;

  void appendCharacters(std::u16string_view units);
  void appendString(const Ref<NSString>& other) { appendCharacters(other->characters()); }

  template <class... Arguments>
  void appendFormat(const Ref<NSString>& format, const Arguments&... arguments) {
    appendString(stringWithFormat(format, arguments...));
  }

  void replaceCharactersInRange(NSRange range, const Ref<NSString>& replacement);
  void deleteCharactersInRange(NSRange range) { replaceCharactersInRange(range, u""); }
  void setString(const Ref<NSString>& other) { replaceCharactersInRange(wholeRange(), other); }

  /// Replaces every match inside `range`, none overlapping another, and gives their number.
  NSUInteger replaceOccurrencesOfString(const Ref<NSString>& target, const Ref<NSString>& replacement,
                                        NSStringCompareOptions options, NSRange range);

  Ref<NSObject> copyObject() const override;
};

}  // namespace zv
