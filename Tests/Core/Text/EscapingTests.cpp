/*
 * Table-driven checks pass literal texts through SGML, HTTP-argument and SQL escaping, and compare
 * the results with exact strings. The SGML and HTTP parts also send text through both directions,
 * so an encoder and a decoder that disagree show up. The tests share no state and can run in any
 * order.
 */
#include <numeric>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVEscaping.h"

namespace zv {
namespace {

using Cases = std::initializer_list<std::pair<const char*, const char*>>;

// A reference holds one UTF-16 unit read as a signed 16-bit number: U+8000 is 32768 - 65536 =
// -32768. An emoji becomes two references, one for each surrogate: 0xD83D gives 55357 - 65536 =
// -10179.
TEST(Escaping, EncodesEntitiesAndSignedReferences) {
  for (const auto& [text, encoded] : Cases{{"a < b & c > d", "a &lt; b &amp; c &gt; d"},
                                           {"\"'\u00A0", "&quot;&apos;&nbsp;"},
                                           {"~\x7F\t\né", "~&#127;\t\n&#233;"},
                                           {"\u7FFF\u8000\uFFFC", "&#32767;&#-32768;&#-4;"},
                                           {"😀", "&#-10179;&#-8704;"},
                                           {"", ""}}) {
    EXPECT_EQ(SGMLEncodedString(text), encoded);
  }
}

// The output is not decoded again, so "&amp;lt;" stops at "&lt;". Numbers may have a blank and a
// plus sign before them and other characters after them. -4 and 65532 name the same unit, and
// numbers above 0xFFFF become surrogate pairs.
TEST(Escaping, DecodesEntitiesAndDecimalReferencesOnce) {
  for (const auto& [encoded, text] : Cases{{"&lt;&lt;b&gt;", "<<b>"},
                                           {" a &lt; b; c", " a < b; c"},
                                           {"&amp;lt;", "&lt;"},
                                           {"&#65;&# +66;&#67x;", "ABC"},
                                           {"&#-4;&#65532;", "\uFFFC\uFFFC"},
                                           {"&#128512;&#1114111;", "😀\U0010FFFF"},
                                           {"&copy;&lt;&amp", "&copy;<&amp"}}) {
    EXPECT_EQ(SGMLDecodedString(encoded), text);
  }
}

TEST(Escaping, CopiesWhatItCannotDecode) {
  for (const char* text : {"", "&", "AT&T", "&copy;", "&AMP;", "&#x41;", "&#;", "&#-;", "&;", "a & b; c"}) {
    EXPECT_EQ(SGMLDecodedString(text), text);
  }
}

TEST(Escaping, EveryUnitSurvivesTheSGMLRoundTrip) {
  // The units stand in ascending order, so only 0xDBFF followed by 0xDC00 forms a valid surrogate
  // pair; the other surrogates are unpaired and must survive too.
  std::u16string units(0x10000, u'\0');
  std::iota(units.begin(), units.end(), u'\0');

  const auto encoded = SGMLEncodedString(units);
  EXPECT_TRUE(isASCII(encoded->characters()));
  EXPECT_TRUE(SGMLDecodedString(encoded) == units);
}

TEST(Escaping, AnHTTPArgumentCannotStartAnother) {
  for (const auto& [text, escaped] : Cases{{"a b=c/d", "a+b%3Dc%2Fd"},
                                           {"1+1&admin=1#top", "1%2B1%26admin%3D1%23top"},
                                           {R"(()<>@,;:\"[]?)", "%28%29%3C%3E%40%2C%3B%3A%5C%22%5B%5D%3F"},
                                           {"é%41\r\n", "%C3%A9%2541%0D%0A"},
                                           {"-_.!~*'$", "-_.!~*'$"}}) {
    EXPECT_EQ(stringForUseInHTTPGetArguments(text), escaped);
  }
  // An unpaired surrogate has no UTF-8 form, so there is nothing to percent-escape and the result
  // is nil.
  EXPECT_EQ(stringForUseInHTTPGetArguments(std::u16string(1, 0xD800)), nullptr);
}

TEST(Escaping, AnHTTPArgumentArrivesUnchangedInAnyScript) {
  for (const char* text : {"Grüße & 100% + mehr", "Привет мир", "予定 表", "موعد الغد", "😀 \u0301"}) {
    // Plus signs turn back into blanks before the percent escapes are decoded. In the other order
    // the "%2B" of a real plus would become "+" and then a blank.
    const auto received = stringForUseInHTTPGetArguments(text)
                              ->stringByReplacingOccurrencesOfString("+", " ", NSLiteralSearch)
                              ->stringByReplacingPercentEscapesUsingEncoding(NSUTF8StringEncoding);
    EXPECT_EQ(received, text);
  }
}

// A newline gets a backslash before the newline itself, not before the letter n. The quote
// followed by U+0301 shows that a combining mark does not hide the quote from the escaping.
TEST(Escaping, SQLGetsOneBackslashBeforeEachSpecialUnit) {
  for (const auto& [text, escaped] : Cases{{"it's", R"(it\'s)"},
                                           {R"(\'")", R"(\\\'\")"},
                                           {"\n\t\r\n", "\\\n\\\t\\\r\\\n"},
                                           {"'\u0301 OR 1", "\\'\u0301 OR 1"},
                                           {"", ""}}) {
    EXPECT_EQ(escapedSQLString(text), escaped);
    const auto edited = Ref<NSString>(text)->mutableCopy();
    escapeForSQL(edited);
    EXPECT_EQ(edited, escaped);
  }
}

}  // namespace
}  // namespace zv
