#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Finds the matches of one needle in one text, one after the other and without overlap.
class TextSearch {
 public:
  /// Both views must outlive the search.
  TextSearch(std::u16string_view text, std::u16string_view needle, NSStringCompareOptions options);
  TextSearch(const TextSearch&) = delete;
  TextSearch& operator=(const TextSearch&) = delete;

  /// The next match in the direction of the search, or `NSNotFoundRange`.
  NSRange next();

 private:
  void foldBoth();
  std::size_t nextCandidate() const;
  NSRange rangeInText(std::size_t position) const;

  NSStringCompareOptions _options;
  std::u16string_view _text;
  std::u16string_view _needle;
  std::size_t _begin = 0;  ///< What is left of `_text` to search.
  std::size_t _end;

  std::u16string _foldedText;
  std::u16string _foldedNeedle;
  /// For each index of the folded text, the index in the caller's text, or `NSNotFound` inside a
  /// character. Empty when nothing was folded.
  std::vector<NSUInteger> _origins;
};

NSComparisonResult compareText(std::u16string_view left, std::u16string_view right,
                               NSStringCompareOptions options);

/// Compares in the collation of the user's locale.
NSComparisonResult collateText(std::u16string_view left, std::u16string_view right, bool ignoresCase);

}  // namespace zv
