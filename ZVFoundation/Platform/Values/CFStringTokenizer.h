#pragma once

#include <string>
#include <vector>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

class NSLocale;

using CFStringTokenizerOptions = NSUInteger;
/// Words and numbers, without the blanks and punctuation between them.
inline constexpr CFStringTokenizerOptions kCFStringTokenizerUnitWord = 0;
/// Sentences, each with the blanks that follow it.
inline constexpr CFStringTokenizerOptions kCFStringTokenizerUnitSentence = 1;

/// Finds the tokens of a text by the Unicode rules, and by dictionary in scripts that write no
/// spaces. Ranges count from the start of the whole string, whichever part of it is covered.
class ZV_EXPORT CFStringTokenizer {
 public:
  /// The low byte of `options` names the unit; the bits above it are attributes and leave the
  /// unit as it is. A unit other than these two selects words. A nil locale is the user's.
  CFStringTokenizer(const Ref<NSString>& string, NSRange range, CFStringTokenizerOptions options,
                    const Ref<NSLocale>& locale);

  /// A nil string, or a range at `NSNotFound`, has no tokens. Any other range outside the string
  /// raises `NSRangeException` and changes nothing.
  void setString(const Ref<NSString>& string, NSRange range);

  /// The tokens that begin at or after `index`, in order. Valid until the string is replaced.
  std::span<const NSRange> tokensFromIndex(NSUInteger index) const;

 private:
  CFStringTokenizerOptions _options;
  std::string _locale;
  std::vector<NSRange> _tokens;
};

}  // namespace zv
