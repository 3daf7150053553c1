/*
 * Strings are split into tokens, and the lists, ranges and whole-word searches that come out are
 * compared with literal answers. Most checks go through one helper, which reads the tokens in two
 * ways and joins them with bars. The later tests cover state: walks in batches, replacing the
 * string, and replacing it while another thread reads.
 */
#include <thread>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Values/NSValue.h"
#include "ZVFoundation/Source/Core/Text/ZVStringTokenizer.h"

namespace zv {
namespace {

// Iterating and asking for the token array must agree, so each use of this helper checks both ways
// before it returns the joined text.
Ref<NSString> listOf(const ZVStringTokenizer& tokenizer) {
  const NSArray walked(NSArray::Storage(tokenizer.begin(), tokenizer.end()));
  EXPECT_EQUAL_OBJECTS(&walked, tokenizer.tokens());
  return walked.componentsJoinedByString("|");
}

TEST(Tokenizer, FindsWordsAfterLeadingBlanksAndWhereTheyTouch) {
  const std::pair<const char*, const char*> texts[] = {{"Hello, big world", "Hello|big|world"},
                                                       {"  (don't) pay 3.50!", "don't|pay|3.50"},
                                                       {"Привет, мир", "Привет|мир"},
                                                       {"東京の天気", "東京|の|天気"},
                                                       {" ... ", ""},
                                                       {"", ""},
                                                       {nullptr, ""}};
  for (const auto& [text, tokens] : texts) EXPECT_EQ(listOf(ZVStringTokenizer(text)), tokens);
}

TEST(Tokenizer, CoversOnlyItsRangeButCountsFromTheStartOfTheString) {
  const Ref<NSString> text = "one two one three";
  // The range covers indices 3 to 13, " two one th": it leaves out the first "one" and cuts
  // "three" short. The second "one" is still reported at 8, its place in the full string.
  const ZVStringTokenizer tokenizer(text, {3, 11}, kCFStringTokenizerUnitWord, nullptr);

  EXPECT_EQ(listOf(tokenizer), "two|one|th");
  EXPECT_EQUAL_OBJECTS(tokenizer.rangesOfWholeWord("one"), NSArray::array({NSValue::valueWithRange({8, 3})}));
  EXPECT_EQ(listOf(ZVStringTokenizer(text, NSNotFoundRange, kCFStringTokenizerUnitWord, nullptr)), "");
}

// A sentence keeps the blank that follows it. An attribute bit does not change the unit, and the
// unit value 2 gives words here.
TEST(Tokenizer, TheUnitComesFromTheUnitBitsAlone) {
  const Ref<NSString> text = "Call me. Now!";
  const CFStringTokenizerOptions anAttribute = 1 << 16, anotherUnit = 2;
  const std::pair<CFStringTokenizerOptions, const char*> cases[] = {
      {kCFStringTokenizerUnitSentence, "Call me. |Now!"},
      {kCFStringTokenizerUnitSentence | anAttribute, "Call me. |Now!"},
      {kCFStringTokenizerUnitWord | anAttribute, "Call|me|Now"},
      {anotherUnit, "Call|me|Now"},
  };
  for (const auto& [options, tokens] : cases)
    EXPECT_EQ(listOf(ZVStringTokenizer(text, text->wholeRange(), options, nullptr)), tokens) << options;
}

TEST(Tokenizer, AWordMatchesOnlyAWholeToken) {
  const auto tokenizer = ZVStringTokenizer::tokenizerWithString("Big, bigger, big world");

  EXPECT_TRUE(tokenizer->containsWholeWord("WORLD", NSCaseInsensitiveSearch));
  EXPECT_FALSE(tokenizer->containsWholeWord("WORLD"));
  EXPECT_FALSE(tokenizer->containsWholeWord("wor"));
  // "bigger" starts at 5 and contains "big" but is a longer token, so only the words at 0 and 13
  // match.
  EXPECT_EQUAL_OBJECTS(tokenizer->rangesOfWholeWord("big", NSCaseInsensitiveSearch),
                       NSArray::array({NSValue::valueWithRange({0, 3}), NSValue::valueWithRange({13, 3})}));
}

TEST(Tokenizer, AWalkInBatchesIsNotDisturbedByOthers) {
  const auto words = NSMutableArray::array();
  for (int number = 0; number < 40; ++number) words->addObject("w" + std::to_string(number));
  const ZVStringTokenizer tokenizer(words->componentsJoinedByString(" "));

  ZVStringTokenizer::EnumerationState state;
  std::array<Ref<NSString>, 16> buffer;
  const auto walked = NSMutableArray::array();
  // Forty words fill two buffers of 16 and leave 8; the final 0 marks the end. The search after
  // each batch must not move the walk, whose position is kept in `state`.
  for (const NSUInteger count : {16, 16, 8, 0}) {
    ASSERT_EQ(tokenizer.countByEnumeratingWithState(state, buffer), count);
    for (const auto& word : std::span(buffer).first(count)) walked->addObject(word);
    EXPECT_TRUE(tokenizer.containsWholeWord("w3"));
  }
  EXPECT_EQUAL_OBJECTS(walked, words);
}

TEST(Tokenizer, TakesAnotherStringOrAnEditedOneButNotTheSameAgain) {
  const auto text = make<NSMutableString>(u"one two");
  ZVStringTokenizer tokenizer(text);

  // Passing the same unchanged string again has no effect, not even with a new range: the list
  // below is still "one|two", not "one".
  tokenizer.setString(text, {0, 3});
  // The range ends at 11, past the five units of "short". The call raises and leaves the earlier
  // string in place.
  EXPECT_RAISES(tokenizer.setString("short", {2, 9}), NSRangeException);
  // Editing the text does not change the tokens until it is set again, although the tokenizer
  // already returns the edited string.
  text->setString("six");
  EXPECT_EQ(tokenizer.string(), text);
  EXPECT_EQ(listOf(tokenizer), "one|two");

  tokenizer.setString(text);
  EXPECT_EQ(listOf(tokenizer), "six");
  tokenizer.setString("a b c", {2, 3});
  EXPECT_EQ(listOf(tokenizer), "b|c");
  // Replacing the string during a walk raises instead of going on with tokens of another string.
  EXPECT_RAISES(for (const auto& token : tokenizer) tokenizer.setString(token), NSGenericException);
}

TEST(Tokenizer, AReaderSeesOneWholeStringWhileAnotherThreadReplacesIt) {
  ZVStringTokenizer tokenizer("a b c");
  // Declared after the tokenizer, the thread is joined before the tokenizer is destroyed.
  const std::jthread writer([&] {
    for (int round = 0; round < 500; ++round) tokenizer.setString(round % 2 ? "a b c" : "longer a");
  });
  for (int round = 0; round < 500; ++round) {
    const auto tokens = tokenizer.tokens()->componentsJoinedByString("|");
    ASSERT_TRUE(tokens == "a|b|c" || tokens == "longer|a");
    // Both strings contain "a", so the search must succeed whichever one is current.
    ASSERT_TRUE(tokenizer.containsWholeWord("a"));
  }
}

}  // namespace
}  // namespace zv
