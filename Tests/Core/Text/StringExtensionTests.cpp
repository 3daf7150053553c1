/*
 * Small helpers for strings, attributed strings, scanners and character sets are called on literal
 * input and compared with exact results. Most of the cases sit at an edge: nil, empty text, a
 * range past the end, an encoding that cannot hold the text. Where a test edits one object step by
 * step, each expectation depends on the edits before it, so the order of those lines matters.
 * Misuse is expected to raise a named exception, while data that cannot be converted gives nil.
 */
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Text/NSAttributedString+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSCharacterSet+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSScanner+ZVExtensions.h"

namespace zv {
namespace {

TEST(StringTests, ANilOrEmptyArgumentAlwaysMatches) {
  for (const char* receiver : {"", "abc"}) {
    for (const char* argument : {static_cast<const char*>(nullptr), ""}) {
      EXPECT_TRUE(beginsWithString(receiver, argument) && containsString(receiver, argument) &&
                  endsWithString(receiver, argument) && isEqualToString(receiver, argument, 0));
    }
  }
  // A nil receiver contains nothing, not even the empty string that every other receiver here
  // contains.
  EXPECT_FALSE(containsString(nullptr, ""));
}

TEST(StringTests, FollowTheirOptions) {
  EXPECT_TRUE(endsWithString("abcabc", "abc"));
  EXPECT_FALSE(endsWithString("abc", "abcd"));
  EXPECT_FALSE(beginsWithString("ABC", "ab"));
  EXPECT_TRUE(beginsWithString("ABC", "ab", NSCaseInsensitiveSearch));
  // Searching backwards finds the last "abc", at index 3, and a match that is not at index 0 is no
  // beginning.
  EXPECT_FALSE(beginsWithString("abcabc", "abc", NSBackwardsSearch));
  EXPECT_TRUE(isEqualToString("Été", "éTÉ", NSCaseInsensitiveSearch));
  // Text without letters counts as both lowercase and uppercase.
  EXPECT_TRUE(isLowercase("123") && isUppercase("123") && !isLowercase("É") && !isUppercase("é"));
  EXPECT_TRUE(isURL("http://h/") && !isURL("a b"));
}

// The byte 0xE9 alone is an incomplete UTF-8 sequence, so decoding gives nil, while KOI8-R maps it
// to "И". An unknown encoding name does not fail: the byte is then read as "é".
TEST(StringConstructors, DecodeByEncodingOrNameIntoTheClassAskedFor) {
  const auto data = NSData::dataWithBytes("\xE9");
  EXPECT_FALSE(stringWithData(data, NSUTF8StringEncoding));
  EXPECT_EQ(stringWithData(data, "KOI8-R"), "И");
  const Ref<NSMutableString> fallback = stringWithData<NSMutableString>(data, "no-such-set");
  EXPECT_EQ(fallback, "é");
  EXPECT_EQ(ellipse(), "…");
}

// One byte in front holds the length, which limits the text to 255 bytes however large the limit
// passed in. "é" takes two bytes in UTF-8 and needs three with its length byte, so a limit of 2
// fails.
TEST(StringConstructors, ALengthPrefixedStringHoldsUpTo255Bytes) {
  const std::string longest(255, 'x');
  EXPECT_EQ(stringWithPascalString(pascalStringUsingEncoding(longest, NSUTF8StringEncoding)->data(),
                                   NSUTF8StringEncoding),
            longest);
  EXPECT_FALSE(pascalStringUsingEncoding(longest + 'x', NSUTF8StringEncoding, 1000));
  EXPECT_FALSE(pascalStringUsingEncoding("é", NSUTF8StringEncoding, 2));
  EXPECT_FALSE(pascalStringUsingEncoding("é", NSASCIIStringEncoding));
}

TEST(StringValues, ReadNumbersListsAndHexadecimalPairs) {
  EXPECT_EQ(unsignedIntValue("-1"), UINT32_MAX);
  EXPECT_EQ(byteCount("é📅"), 6U);
  // Reading stops at the first empty component: "1,,2" gives only 1, and ",1" gives nothing. A
  // component that is not a number counts as 0.
  const std::pair<const char*, const char*> lists[] = {
      {"10, 20, 30", "(10, 20, 30)"}, {"1,x,", "(1, 0)"}, {"1,,2", "(1)"}, {",1", "()"}, {"", "()"}};
  for (const auto& [list, numbers] : lists) {
    EXPECT_EQ(longLongComponentsSeparatedByString(list, ",")->description(), numbers);
  }
  EXPECT_EQ(test::raisedBy([] { longLongComponentsSeparatedByString("1", nullptr); }),
            "NSInternalInconsistencyException: Invalid parameter: separator == nil");
  // The text is cut into pairs, and whatever is not a hexadecimal digit is left out of the value:
  // "4g" gives 04, " 7" gives 07 and "zz" gives 00. An odd number of characters gives nil.
  EXPECT_EQ(hexStringData("0aFF4g 7zz")->description(), "<0aff0407 00>");
  EXPECT_FALSE(hexStringData("abc"));
}

TEST(StringValues, ARunOfMembersMayReachBeyondTheRange) {
  const auto& digits = NSCharacterSet::decimalDigitCharacterSet();
  EXPECT_EQ(rangeOfCharactersFromSet("a1b2", digits), (NSRange{1, 1}));
  // The range limits where a run may start, not where it ends: the run starts at index 2, inside
  // {0, 3}, and goes on to index 4.
  EXPECT_EQ(rangeOfCharactersFromSet("ab123", digits, 0, {0, 3}), (NSRange{2, 3}));
  EXPECT_EQ(rangeOfCharactersFromSet("abc", digits), NSNotFoundRange);
}

TEST(StringTransformations, GiveTheDocumentedTexts) {
  // A run of capitals stays one word up to the capital that starts the next, so "URLString" splits
  // into "url string", and a capital at the very end starts no word. The range {3, UINT64_MAX} has
  // an end that overflows if added up (3 + UINT64_MAX wraps to 2), yet must remove just the "d".
  // In the percent-escape case the first extra argument names what stays as it is, the blank, and
  // the second what is escaped in addition, the slash.
  const std::pair<Ref<NSString>, const char*> cases[] = {
      {lowercaseSpacedString("fooBar URLString"), "foo bar url string"},
      {lowercaseSpacedString("FooB"), "foob"},
      {stringByRaisingCaseOfFirstCharacter("ßa"), "SSa"},
      {stringByRaisingCaseOfFirstCharacter(""), ""},
      {substringWithoutRange("abcd", {1, 2}), "ad"},
      {substringWithoutRange("abcd", {3, UINT64_MAX}), "abc"},
      {substringWithoutRange("abcd", {NSNotFound, 0}), "abcd"},
      {stringByTrimmingWhitespace("\n a b\u00A0\t"), "a b"},
      {stringByAddingPercentEscapesUsingEncoding("a b/é📅%?", NSUTF8StringEncoding, " ", "/"),
       "a b%2F%C3%A9%F0%9F%93%85%25?"},
      {stringByAddingPercentEscapesUsingEncoding("é", NSASCIIStringEncoding, nullptr, nullptr), nullptr},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

// The text goes from "aaa" to "ba", since the second "aa" overlaps the first, then to "bac", "ac"
// and "a".
TEST(StringEdits, ReplaceWithoutOverlapAndRaiseOutsideTheString) {
  const auto text = make<NSMutableString>(u"aaa");
  EXPECT_EQ(replaceOccurrencesOfString(text, "aa", "b"), 1U);
  appendCharacter(text, u'c');
  deleteCharacterAtIndex(text, 0);
  deleteLastCharacter(text);
  EXPECT_EQ(text, "a");
  EXPECT_RAISES(replaceOccurrencesOfString(text, nullptr, "b"), NSInvalidArgumentException);
  EXPECT_RAISES(deleteLastCharacter(make<NSMutableString>()), NSRangeException);
}

TEST(AttributedStrings, KeepEachPiecesAttributesThroughEdits) {
  const auto bold = NSDictionary::dictionary({{"weight", "bold"}});
  const auto text = attributedString<NSMutableAttributedString>();
  setString(text, "ad");
  insertString(text, "bc", 1, bold);
  appendString(text, "ef");
  deleteLastCharacter(text);
  // The text is "abcde" by now, so 5 is the last valid index for an insertion.
  EXPECT_RAISES(insertString(text, "x", 6), NSRangeException);
  EXPECT_RAISES(deleteLastCharacter(attributedString<NSMutableAttributedString>()), NSRangeException);

  // Red covers "c" and "d", and bold covers "b" and "c". The attribute counts from "a" to "e" are
  // therefore 0, 1, 2, 1, 0.
  const auto red = attributedStringByAddingAttribute(text, "colour", "red", {2, 2});
  std::string counts;
  for (NSUInteger i = 0; i < red->length(); ++i) counts += std::to_string(red->attributesAtIndex(i)->count());
  EXPECT_EQ(red->string(), "abcde");
  EXPECT_EQ(counts, "01210");
  // Adding the colour made a new string; the source still has only the bold attribute at index 2.
  EXPECT_EQUAL_OBJECTS(text->attributesAtIndex(2), bold);
  EXPECT_FALSE(cast<NSMutableAttributedString>(ellipse<NSMutableAttributedString>()));
}

// Leading blanks go, an inner run of whitespace becomes one blank, and U+FFFC is dropped. The
// maximum length counts only when truncating: a negative one cuts nothing, and 0 still leaves the
// "a" of "abc".
TEST(AttributedStrings, StripAndTruncateWhitespace) {
  const struct {
    const char* text;
    bool truncate;
    int maxLength;
    const char* expected;
  } cases[] = {
      {"  a\n\tb\uFFFCc ", false, 1, "a bc "},
      {"abc def", true, 3, "abc"},
      {"abc", true, -1, "abc"},
      {"abc", true, 0, "a"},
      {" abc", true, 0, ""},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(
        stripWhitespaceByTruncating(attributedStringWithString(test.text), test.truncate, test.maxLength)
            ->string(),
        test.expected);
  }
}

TEST(ScannerExtensions, ReadTheRestWithoutSkipping) {
  const auto scanner = NSScanner::scannerWithString(" 1.5 <0a f>");
  double number = 0;
  EXPECT_TRUE(scanCGFloat(scanner, &number));
  EXPECT_EQ(number, 1.5);
  // The remainder keeps its leading blank and does not move the scanner, so the next scan reads
  // the same text again.
  EXPECT_EQ(scanRemainderOfString(scanner), " <0a f>");
  Ref<NSString> members;
  // Members are gathered from the whole rest, passing over "<", the blank and ">". The second call
  // finds nothing and leaves the earlier result in place.
  EXPECT_TRUE(scanAllCharactersFromSet(scanner, NSCharacterSet::alphanumericCharacterSet(), &members));
  EXPECT_FALSE(scanAllCharactersFromSet(scanner, NSCharacterSet::alphanumericCharacterSet(), &members));
  EXPECT_EQ(members, "0af");
}

// U+1D7D8 is a decimal digit outside the basic plane: the subtraction leaves it in the set, and
// the listing omits it. Collation puts "a" before "B", where order by code would put "B" first.
TEST(CharacterSetExtensions, SubtractInTheBasicPlaneAndListInCollationOrder) {
  const auto set = NSCharacterSet::characterSetWithCharactersInString("cB1aé\U0001D7D8")->mutableCopy();
  minusCharacterSet(set, NSCharacterSet::decimalDigitCharacterSet());
  EXPECT_EQ(alphabetizedStringRepresentation(set), "aBcé");
  EXPECT_TRUE(set->characterIsMember(U'\U0001D7D8'));
}

// U+FFFE is still subtracted, but U+FFFF and everything above it stays, even when both sets hold
// it.
TEST(CharacterSetExtensions, SubtractOnlyWhatLiesBelowTheLastUnitOfTheBasicPlane) {
  const auto of = [](const std::u16string& characters) {
    return NSCharacterSet::characterSetWithCharactersInString(characters);
  };
  const struct {
    std::u16string receiver;
    Ref<NSCharacterSet> other;  // nil, unless `withItself`
    bool withItself;
    std::u16string result;
  } cases[] = {
      {u"abc\xD800\uFFFE\uFFFF\U0001D7D8", of(u"b\xD800\uFFFE\uFFFF\U0001D7D8z"), false,
       u"ac\uFFFF\U0001D7D8"},
      {u"a\u4E00\u4E02\u4E04\u4E06", of(u"\u4E02\u4E03\u4E06"), false, u"a\u4E00\u4E04"},
      {u"ab\U0001D7D8", nullptr, true, u"\U0001D7D8"},
      {u"ab", nullptr, false, u"ab"},
  };
  for (const auto& [receiver, other, withItself, result] : cases) {
    const auto set = of(receiver)->mutableCopy();
    // With the set as its own argument, members are removed from the very set that says what to
    // remove, and the basic plane must still end up empty.
    minusCharacterSet(set, withItself ? set : other);
    EXPECT_EQUAL_OBJECTS(set, of(result));
  }
  // A nil receiver raises only when there is something to remove from it: U+1D7D8 lies outside the
  // subtracted part, "a" does not.
  EXPECT_NO_THROW(minusCharacterSet(nullptr, of(u"\U0001D7D8")));
  EXPECT_RAISES(minusCharacterSet(nullptr, of(u"a")), NSInvalidArgumentException);
}

}  // namespace
}  // namespace zv
