#pragma once

#include <iterator>
#include <mutex>
#include <span>

#include "ZVFoundation/Platform/Values/CFStringTokenizer.h"
#include "ZVFoundation/Platform/Values/NSArray.h"

namespace zv {

/// The words of a string, or of a range of it. Any thread may use a tokenizer, and walks do not
/// disturb one another; one during which the string is replaced raises `NSGenericException`.
///
///     for (const auto& word : ZVStringTokenizer::tokenizerWithString("Hello, big world")) index(word);
class ZV_EXPORT ZVStringTokenizer : public NSObject {
 public:
  /// How far a walk has come. A walk starts with a default-made one.
  struct EnumerationState {
    /// The end of the last token handed out.
    NSUInteger state = 0;
    NSUInteger mutations = 0;
  };
  class Iterator;

  ZVStringTokenizer() = delete;
  explicit ZVStringTokenizer(const Ref<NSString>& string);
  /// See `CFStringTokenizer` for the range, the options and the locale.
  ZVStringTokenizer(const Ref<NSString>& string, NSRange range, CFStringTokenizerOptions options,
                    const Ref<NSLocale>& locale);

  static Ref<ZVStringTokenizer> tokenizerWithString(const Ref<NSString>& string) {
    return make<ZVStringTokenizer>(string);
  }

  Ref<NSString> string() const;
  /// The tokens are those of the text as it is now. Setting the current string object again changes
  /// nothing, not even the range, unless its text has been edited since.
  void setString(const Ref<NSString>& string);
  void setString(const Ref<NSString>& string, NSRange range);

  Ref<NSMutableArray> tokens() const;
  /// A part of a token never matches.
  bool containsWholeWord(const Ref<NSString>& word, NSStringCompareOptions options = 0) const;
  /// One `NSValue` for each token that matches, with its range in the whole string.
  Ref<NSMutableArray> rangesOfWholeWord(const Ref<NSString>& word, NSStringCompareOptions options = 0) const;

  /// Fills `objects` with the next tokens and gives their number; 0 ends the walk.
  NSUInteger countByEnumeratingWithState(EnumerationState& state, std::span<Ref<NSString>> objects) const;

  Iterator begin() const;
  Iterator end() const;

 private:
  bool isWord(NSRange token, const Ref<NSString>& word, NSStringCompareOptions options) const;

  mutable std::mutex _mutex;
  CFStringTokenizer _backEnd;
  Ref<NSString> _string;
  /// The text in which the tokens were found, safe from edits to a mutable `_string`.
  Ref<NSString> _text;
  NSUInteger _mutations = 0;
};

class ZVStringTokenizer::Iterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = Ref<NSString>;
  using difference_type = std::ptrdiff_t;
  using reference = value_type;
  using pointer = void;

  Iterator() = default;
  explicit Iterator(const ZVStringTokenizer& tokenizer) : _tokenizer(&tokenizer) { ++*this; }

  Ref<NSString> operator*() const { return _token; }

  Iterator& operator++() {
    if (_tokenizer->countByEnumeratingWithState(_state, {&_token, 1}) == 0) _token = nullptr;
    return *this;
  }
  void operator++(int) { ++*this; }

  bool operator==(const Iterator& other) const { return _token == other._token; }

 private:
  const ZVStringTokenizer* _tokenizer = nullptr;
  EnumerationState _state;
  Ref<NSString> _token;
};

inline ZVStringTokenizer::Iterator ZVStringTokenizer::begin() const { return Iterator(*this); }
inline ZVStringTokenizer::Iterator ZVStringTokenizer::end() const { return {}; }

}  // namespace zv
