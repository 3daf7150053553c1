/*
 * Finds the words of a string through `_backEnd` and offers them as an array, as matches of one
 * word, or in batches for a walk. The ranges hold only for `_text`, a private copy, so `setString`
 * replaces both under the mutex that the readers take too. A walk keeps its place in the caller's
 * state, and `_mutations` tells it that the string has been replaced.
 */
#include "ZVFoundation/Source/Core/Text/ZVStringTokenizer.h"

#include "ZVFoundation/Platform/Values/NSValue.h"

namespace zv {
namespace {

NSRange wholeRangeOf(const Ref<NSString>& string) { return string ? string->wholeRange() : NSRange(); }

Ref<NSString> snapshotOf(const Ref<NSString>& string) { return string ? string->copy() : nullptr; }

}  // namespace

ZVStringTokenizer::ZVStringTokenizer(const Ref<NSString>& string)
    : ZVStringTokenizer(string, wholeRangeOf(string), kCFStringTokenizerUnitWord, nullptr) {}

ZVStringTokenizer::ZVStringTokenizer(const Ref<NSString>& string, NSRange range,
                                     CFStringTokenizerOptions options, const Ref<NSLocale>& locale)
    : _backEnd(string, range, options, locale), _string(string), _text(snapshotOf(string)) {}

Ref<NSString> ZVStringTokenizer::string() const {
  const std::lock_guard lock(_mutex);
  return _string;
}

void ZVStringTokenizer::setString(const Ref<NSString>& string) { setString(string, wholeRangeOf(string)); }

void ZVStringTokenizer::setString(const Ref<NSString>& string, NSRange range) {
  const std::lock_guard lock(_mutex);
  // The object may be mutable, so being the same one is not enough: its text must still equal the
  // copy. Returning here leaves `_mutations` alone, and walks under way go on.
  if (string == _string && equalObjects(string, _text)) return;
  auto text = snapshotOf(string);
  _backEnd.setString(text, range);
  _string = string;
  _text = std::move(text);
  ++_mutations;
}

Ref<NSMutableArray> ZVStringTokenizer::tokens() const {
  const std::lock_guard lock(_mutex);
  auto tokens = NSMutableArray::array();
  for (const NSRange token : _backEnd.tokensFromIndex(0)) tokens->addObject(_text->substringWithRange(token));
  return tokens;
}

bool ZVStringTokenizer::containsWholeWord(const Ref<NSString>& word, NSStringCompareOptions options) const {
  const std::lock_guard lock(_mutex);
  return std::ranges::any_of(_backEnd.tokensFromIndex(0),
                             [&](NSRange token) { return isWord(token, word, options); });
}

Ref<NSMutableArray> ZVStringTokenizer::rangesOfWholeWord(const Ref<NSString>& word,
                                                         NSStringCompareOptions options) const {
  const std::lock_guard lock(_mutex);
  auto ranges = NSMutableArray::array();
  for (const NSRange token : _backEnd.tokensFromIndex(0)) {
    if (isWord(token, word, options)) ranges->addObject(NSValue::valueWithRange(token));
  }
  return ranges;
}

NSUInteger ZVStringTokenizer::countByEnumeratingWithState(EnumerationState& state,
                                                          std::span<Ref<NSString>> objects) const {
  const std::lock_guard lock(_mutex);
  // A state of 0 marks the start of a walk, which notes the count then; later batches must find
  // the same one.
  if (state.state == 0) state.mutations = _mutations;
  checkNotMutated(_mutations, state.mutations);

  const auto remaining = _backEnd.tokensFromIndex(state.state);
  const NSUInteger count = std::min(remaining.size(), objects.size());
  for (NSUInteger slot = 0; slot < count; ++slot) {
    objects[slot] = _text->substringWithRange(remaining[slot]);
    // With two slots, "Hello, big world" gives "Hello" and "big" and leaves 10 here, from where
    // the next call finds "world".
    state.state = remaining[slot].end();
  }
  return count;
}

// Takes no lock, as its callers hold `_mutex`, which is not recursive.
bool ZVStringTokenizer::isWord(NSRange token, const Ref<NSString>& word,
                               NSStringCompareOptions options) const {
  return _text->compare(word, options, token) == NSOrderedSame;
}

}  // namespace zv
