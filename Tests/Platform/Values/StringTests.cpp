#include <climits>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Calendars/NSCalendar.h"
#include "ZVFoundation/Platform/Calendars/NSLocale.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Formats/NSXMLDocument.h"
#include "ZVFoundation/Platform/Values/CFStringTokenizer.h"
#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSScanner.h"

namespace zv {
namespace {

Ref<NSString> text(const Ref<NSString>& string) { return string; }

TEST(NSString, SearchesByCanonicalEquivalenceUnlessLiteral) {
  const struct {
    const char16_t *haystack, *needle;
    NSStringCompareOptions options;
    NSRange expected;
  } cases[] = {
      {u"abcabc", u"bc", 0, {1, 2}},
      {u"abcabc", u"bc", NSBackwardsSearch, {4, 2}},
      {u"abcabc", u"bc", NSAnchoredSearch, NSNotFoundRange},
      {u"abc", u"", 0, NSNotFoundRange},
      {u"un cafe\u0301!", u"caf\u00E9", 0, {3, 5}},
      {u"un cafe\u0301!", u"caf\u00E9", NSLiteralSearch, NSNotFoundRange},
      {u"caf\u00E9 cafe", u"cafe", 0, {5, 4}},  // Never half a character.
      {u"cafe caf\u00E9", u"cafe", NSBackwardsSearch, {0, 4}},
      {u"Die Stra\u00DFe", u"STRASSE", NSCaseInsensitiveSearch, {4, 6}},
      {u"a long way to \u00C9",
       u"e\u0301",
       NSCaseInsensitiveSearch | NSAnchoredSearch | NSBackwardsSearch,
       {14, 1}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(text(test.haystack)->rangeOfString(test.needle, test.options), test.expected)
        << toUTF8(test.haystack);
  }
}

TEST(NSString, ComparesByItsOptionsAndTheUsersCollation) {
  EXPECT_EQ(text("e\u0301")->compare("\u00E9"), NSOrderedSame);
  EXPECT_EQ(text("B")->compare("a"), NSOrderedAscending);
  EXPECT_EQ(text("B")->caseInsensitiveCompare("a"), NSOrderedDescending);
  EXPECT_EQ(text("page 9")->compare("page 010", NSNumericSearch), NSOrderedAscending);

  EXPECT_EQ(text("ä")->localizedCompare("z"), NSOrderedAscending);
  const test::ScopedVariable swedish("LC_COLLATE", "sv_SE.UTF-8");
  EXPECT_EQ(text("ä")->localizedCompare("z"), NSOrderedDescending);
}

TEST(NSString, ConvertsStrictlyBetweenEncodings) {
  for (const auto encoding : {NSUTF8StringEncoding, NSUnicodeStringEncoding, NSShiftJISStringEncoding,
                              *encodingForCharsetName("gb18030")}) {
    EXPECT_EQ(NSString::stringWithBytes(*text("予定 a")->cStringUsingEncoding(encoding), encoding), "予定 a");
  }
  EXPECT_FALSE(text("予")->dataUsingEncoding(NSISOLatin1StringEncoding));
  EXPECT_FALSE(text("a\u200Db")->dataUsingEncoding(NSISOLatin1StringEncoding));
  EXPECT_FALSE(text(std::u16string(1, 0xD800))->dataUsingEncoding(NSUTF8StringEncoding));
  EXPECT_FALSE(NSString::stringWithBytes("a\xC3", NSUTF8StringEncoding));
  EXPECT_FALSE(NSString::stringWithBytes("\xE9", NSASCIIStringEncoding));
  EXPECT_FALSE(encodingForCharsetName("../../table"));
}

TEST(NSString, AFileNameThatIsNotUTF8MakesTheRoundTrip) {
  const std::string name = "caf\xE9 \xF0\x9F\x93\x85 \xED\xB2\x80";
  EXPECT_EQ(NSString::stringWithFileSystemBytes(name)->fileSystemRepresentation(), name);
  EXPECT_EQ(text(std::string("a\0b", 3))->fileSystemRepresentation(), "");
}

TEST(NSString, ReadsNumbersUpToTheLimitsOfTheirType) {
  EXPECT_EQ(text(" \n-12x")->intValue(), -12);
  EXPECT_EQ(text("99999999999")->intValue(), INT_MAX);
  EXPECT_EQ(text("-99999999999999999999")->integerValue(), INT64_MIN);
  EXPECT_EQ(text("1.5e2e")->doubleValue(), 150);
  EXPECT_EQ(text("0x10")->doubleValue(), 0);
}

TEST(NSString, TakesPathsApart) {
  const struct {
    const char *path, *components, *last, *extension, *parent, *stem;
  } cases[] = {
      {"/a//b.tar.gz", "/|a|b.tar.gz", "b.tar.gz", "gz", "/a", "/a//b.tar"},
      {"/a/b/", "/|a|b|/", "b", "", "/a", "/a/b"},
      {"a.d/.profile", "a.d|.profile", ".profile", "", "a.d", "a.d/.profile"},
      {"/", "/", "/", "", "/", "/"},
      {"", "", "", "", "", ""},
  };
  for (const auto& test : cases) {
    const Ref<NSString> path = test.path;
    EXPECT_EQ(path->pathComponents()->componentsJoinedByString("|"), test.components);
    EXPECT_EQ(path->lastPathComponent(), test.last);
    EXPECT_EQ(path->pathExtension(), test.extension);
    EXPECT_EQ(path->stringByDeletingLastPathComponent(), test.parent);
    EXPECT_EQ(path->stringByDeletingPathExtension(), test.stem);
  }
  EXPECT_EQ(text("~/x")->stringByExpandingTildeInPath(), std::string(getenv("HOME")) + "/x");
}

/// `name`, then a NUL and more, which a C function would not read.
std::string cutShort(const std::string& name) { return name + std::string("\0evil", 5); }

TEST(CNames, TextThatANameCannotHoldExactlyNamesNothing) {
  const auto encodingOf = [](const std::string& name) -> Ref<NSString> {
    const auto encoding = encodingForCharsetName(name);
    return encoding ? NSString::stringWithFormat("%lu", *encoding) : nullptr;
  };
  const auto calendarOf = [](const Ref<NSString>& locale) {
    return NSCalendar::calendarForLocale(NSLocale::localeWithLocaleIdentifier(locale))->calendarIdentifier();
  };
  const auto sentencesFor = [](const Ref<NSString>& locale) {
    const Ref<NSString> text = "Mr. Smith came. He left.";
    const CFStringTokenizer tokenizer(text, text->wholeRange(), kCFStringTokenizerUnitSentence,
                                      NSLocale::localeWithLocaleIdentifier(locale));
    return NSString::stringWithFormat("%lu", tokenizer.tokensFromIndex(0).size());
  };
  const auto link = NSXMLDocument::initWithData(NSData::dataWithBytes("<a href=\"x\"/>"))->rootElement();

  const struct {
    Ref<NSString> actual, expected;
  } cases[] = {
      {NSHomeDirectoryForUser("root"), "/root"},
      {NSHomeDirectoryForUser(cutShort("root")), nullptr},
      {NSHomeDirectoryForUser(make<NSString>(u"root" + std::u16string(1, 0xD800))), nullptr},
      {text(cutShort("~root") + "/x")->stringByExpandingTildeInPath(), cutShort("~root") + "/x"},
      {encodingOf("utf-8"), "4"},
      {encodingOf(cutShort("utf-8")), nullptr},
      {calendarOf("th_TH"), "buddhist"},
      {calendarOf(cutShort("th_TH")), "gregorian"},
      {sentencesFor("en@ss=standard"), "2"},
      {sentencesFor(cutShort("en@ss=standard")), "3"},
      {link->attributeForName("href"), "x"},
      {link->attributeForName(cutShort("href")), nullptr},
  };
  for (std::size_t row = 0; row < std::size(cases); ++row) {
    EXPECT_EQUAL_OBJECTS(cases[row].actual, cases[row].expected) << "row " << row;
  }
}

TEST(NSMutableString, MayBeEditedWithItself) {
  const auto string = make<NSMutableString>(u"ab");
  string->appendString(string);
  EXPECT_EQ(string->replaceOccurrencesOfString("b", string, 0, string->wholeRange()), 2U);
  EXPECT_EQ(string, "aababaabab");
}

TEST(NSScanner, SkipsBlanksAndStaysPutWhenAScanFails) {
  NSScanner scanner("  Due: 12 , x ");
  Ref<NSString> piece;
  int number = 0;
  EXPECT_FALSE(scanner.scanInt(&number));
  EXPECT_FALSE(scanner.scanUpToString("due", &piece));
  EXPECT_EQ(scanner.scanLocation(), 0U);
  EXPECT_TRUE(scanner.scanString("DUE:") && scanner.scanInt(&number) && scanner.scanUpToString("x", &piece));
  EXPECT_EQ(number, 12);
  EXPECT_EQ(piece, ", ");
  EXPECT_TRUE(scanner.scanString("x") && scanner.isAtEnd());
}

}  // namespace
}  // namespace zv
