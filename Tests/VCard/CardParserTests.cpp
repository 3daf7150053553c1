/*
 * Exercises the card parser by feeding it text and comparing a transcript of what it reports. In a
 * transcript the property's name comes first, then each parameter in square brackets with a bar
 * before its value, then the decoded value in angle brackets and a dot; "!" marks a failure. Most
 * tests run through expectTranscripts, which cuts each text at different places, so the parser
 * must carry its state from one call to the next. The others drive it by hand to reach missing
 * handlers, buffer sizes, single steps and exhausted memory.
 */
#include <unistd.h>

#include "Tests/Support/ResourceLimits.h"
#include "Tests/Support/Testing.h"
#include "Tests/VCard/Transcript.h"

extern "C" int count_value_bytes_in_c(const char* text);

namespace zv {
namespace {

using namespace std::string_literals;
using test::Transcript;

struct Case {
  std::string text;
  std::string transcript;
};

/// Each text must give its transcript in chunks of every size.
void expectTranscripts(std::initializer_list<Case> cases) {
  for (const auto& [text, transcript] : cases) {
    // Runs from single bytes up to the whole text in one piece. An empty text would be skipped, as
    // the loop would have no round.
    for (size_t size = 1; size <= text.size(); ++size) {
      ASSERT_EQ(Transcript::of(text, size), transcript) << text << "\nin chunks of " << size;
    }
  }
}

TEST(CardParser, SplitsAndUnfoldsLines) {
  // Unfolding drops the line break and one white space character, so "\n  gh" leaves " gh" in a
  // value. Names and parameters lose all their white space. A bare name without a colon is dropped
  // at the end of its line, but once a parameter has begun the next line is joined to it:
  // "X;P=a\nN:1" gives P the value "aN".
  expectTranscripts({
      {"N:Abc", "N<Abc>."},
      {"A:1\r\n\r\nB:2\r\n", "A<1>.B<2>."},
      {"NOTE:ab\n cd\r\n\tef\n  gh", "NOTE<abcdef gh>."},
      {"NO\n TE;T\n YPE=a\n b:c", "NOTE[TYPE|ab]<c>."},
      {"A:1\n \nB:2", "A<1>.B<2>."},
      {" A B:  x \t y \nC:", "AB<x \t y >.C."},
      {"A:a\rb:;\\n\xC3\xA9\0\xFF"s, "A<ab:;\\n\xC3\xA9\0\xFF>."s},
      {"no colon\nA:1", "A<1>."},
      {"X;P=a\nN:1", "X[P|aN]<1>."},
  });
}

TEST(CardParser, ReadsParameters) {
  // A backslash keeps a semicolon in the value, so a\;b gives a;b, but it does not shield a colon:
  // A=a\:1 ends at the colon and gives a. An empty parameter name or value fails the line before
  // its property's name is reported, so only "!" appears.
  expectTranscripts({
      {"TEL;HOME;VOICE:123", "TEL[HOME][VOICE]<123>."},
      {"TEL; TYPE = ho me,a=b:1", "TEL[TYPE|home,a=b]<1>."},
      {R"(X;A=a\;b\c\\;B=\x:1)", R"(X[A|a;bc\][B|\x]<1>.)"},
      {R"(X;A=a\:1)", "X[A|a]<1>."},
      {"X;;=:1", "!"},
      {"X;TYPE=:y\nN:1", "!"},
      {"X;TYPE= ;B:y", "!"},
      {"A:1\nX; :y", "A<1>.!"},
  });
}

TEST(CardParser, QuotesThatCloseOnTheirLineProtectSeparators) {
  expectTranscripts({
      {R"-(DTSTART;TZID="(UTC+01:00) Berlin":20240101T100000)-",
       R"-(DTSTART[TZID|"(UTC+01:00) Berlin"]<20240101T100000>.)-"},
      {R"(A;CN="Doe; Jane";T="a:b","c;d":mailto:"j")", R"(A[CN|"Doe; Jane"][T|"a:b","c;d"]<mailto:"j">.)"},
      {"A;CN=\"Doe;\r\n  Jane\":x\r\nB:y", "A[CN|\"Doe;\r Jane\"]<x>.B<y>."},
      {R"(A;CN="a:\"b\\":x)", R"(A[CN|"a:"b\"]<x>.)"},
  });
}

// Without a closing quote on the line, separators work again but white space after the quote
// stays. The first case therefore keeps the space after "Doe" and loses the one before "Jane",
// which has become a parameter of its own.
TEST(CardParser, QuotesThatStayOpenProtectWhiteSpaceOnly) {
  expectTranscripts({
      {"A;CN=\"Doe ; Jane:x\nB;C=\"y:z\":1", "A[CN|\"Doe ][Jane]<x>.B[C|\"y:z\"]<1>."},
      {R"(A;CN="a:b\")", R"(A[CN|"a]<b\">.)"},
      {"A;CN=\"a\nB:say \"hi\"", "A[CN|\"a\nB]<say \"hi\">."},
      {"A;QUOTED-PRINTABLE;C=\"a:b=\n c=\nd\nN:1", "A[QUOTED-PRINTABLE][C|\"a]<bcd>.N<1>."},
      {"A;CN=\"a;:x:y\nB:1", "!"},
      {"A;CN=\"a;:x", "!"},
  });
}

TEST(CardParser, DecodesQuotedPrintable) {
  const auto value = [](const std::string& text, const std::string& transcript) {
    return Case{"N;encoding=quoted-printable:" + text, "N[encoding|quoted-printable]" + transcript};
  };
  // A character that is not a hexadecimal digit adds nothing to the byte: "=zz" gives 0 and "=4z"
  // gives 4, not 0x40. An equals sign at the end of a line joins the next line to it, while a
  // half-finished escape such as "=4" is dropped and the line ends normally.
  expectTranscripts({
      value("=41=4a=C3=A9", "<AJ\xC3\xA9>."),
      value("=zz=4z= 7", "<\0\4\7>."s),
      value("ab=\r\n cd", "<abcd>."),
      value("ab=\r\n=41:d=\nef\r\nB:1", "<abA:def>.B<1>."),
      value("ab=\r\n\r\nB:1", "<ab>.B<1>."),
      value("ab=4\nB:1", "<ab>.B<1>."),
      value("ab=3D\nB:1", "<ab=>.B<1>."),
      value("ab=", "<ab>."),
      value("ab=\r\n", "<ab>."),
      {"N:ab=\nB:1", "N<ab=>.B<1>."},
  });
}

TEST(CardParser, DecodesBase64) {
  // Padding does not end the data, so "QUI=QQ==" gives AB and then A. It may also be missing: in
  // "QUJDQ" the fifth character carries only six bits, too few for a byte, and is dropped. A later
  // ENCODING overrides a bare BASE64.
  expectTranscripts({
      {"P;ENCODING=BASE64:QUJD\r\n  +/+/", "P[ENCODING|BASE64]<ABC\xFB\xFF\xBF>."},
      {"P;base64:QUI=QQ==", "P[base64]<ABA>."},
      {"P;BASE64:QQ\nP;BASE64:QUI\nP;BASE64:QUJDQ", "P[BASE64]<A>.P[BASE64]<AB>.P[BASE64]<ABC>."},
      {"P;BASE64:QUJDQU*D\nN:1", "P[BASE64]!"},
      {"P;ENCODING=b:QUJD", "P[ENCODING|b]<QUJD>."},
      {"P;BASE64;ENCODING=8BIT:QUJD", "P[BASE64][ENCODING|8BIT]<QUJD>."},
      {"P;TYPE=BASE64;ENCODING:QUJD", "P[TYPE|BASE64][ENCODING]<QUJD>."},
  });
}

TEST(CardParser, GoesOnAfterAFailure) {
  Transcript transcript;
  for (const char byte : "X;:y\nP;BASE64:*UJDQUJD\nN:1"s) transcript.feed({&byte, 1});
  // The last line has no line break, so only this call, which marks the end of the text, completes
  // it.
  transcript.feed("", true);
  EXPECT_EQ(transcript.text(), "!P[BASE64]!!!!!.N<1>.");
}

TEST(CardParser, WorksWithEitherCallbackMissing) {
  EXPECT_EQ(count_value_bytes_in_c("P;BASE64:QUJD\nN:ab"), 6);

  Transcript transcript;
  // Without a data handler neither values nor closing dots are reported, and the invalid Base64
  // text causes no failure.
  CARD_SetDataHandler(transcript.parser(), nullptr);
  transcript.feed("A;QUOTED-PRINTABLE:a=\nb:c\nP;BASE64:****\nN:1", true);
  EXPECT_EQ(transcript.text(), "A[QUOTED-PRINTABLE]P[BASE64]N");
}

TEST(CardParser, KeepsASmallLineBufferAndReleasesALargeOne) {
  // Each pair is a value's length and the buffer size left afterwards. Up to 1024 bytes are kept
  // for the next line; one character more and the buffer is released.
  for (const auto& [length, keptSize] : {std::pair{129, 256}, {1024, 1024}, {1025, 0}, {100'000, 0}}) {
    const std::string value(length, 'x');
    Transcript transcript;
    transcript.feed("N:" + value, true);
    EXPECT_EQ(transcript.text(), "N<" + value + ">.");
    EXPECT_EQ(transcript.parser()->line_size, keptSize);
  }
}

TEST(CardParser, ExportsItsSteps) {
  Transcript transcript;
  CARD_Parser* parser = transcript.parser();
  // No parameter has been added yet that could take a value, so this gives 0, unlike the steps
  // below that succeed with -1.
  EXPECT_EQ(card_set_paramvalue(parser, 1), 0);
  // The line now holds N at offset 0, P at 2 and v at 4. Those offsets are the arguments of the
  // next two calls.
  for (const char byte : "N\0P\0v"s) EXPECT_EQ(vcard_add_char_to_line(parser, byte), -1);
  EXPECT_EQ(card_add_param(parser, 2), -1);
  EXPECT_EQ(card_set_paramvalue(parser, 4), -1);
  EXPECT_EQ(vcard_end_prop(parser), -1);
  // Only the low byte counts, so this adds a plain x.
  EXPECT_EQ(vcard_process_char(parser, 0x100 + 'x'), -1);
  EXPECT_EQ(vcard_process_char(parser, '\n'), -1);
  EXPECT_EQ(transcript.text(), "N[P|v]<x>.");

  EXPECT_STREQ(strupr("a-z\xE9"s.data()), "A-Z\xE9");
  // Letters are compared in upper case: A (65) comes before the underscore (95), whereas a
  // lower-case a (97) would come after it.
  EXPECT_LT(strcmpi("a", "_"), 0);
  EXPECT_GT(strcmpi("ab", "A"), 0);
  EXPECT_EQ(Base64ToOrd(0x100 + '/'), 63);
  EXPECT_EQ(Base64ToOrd('='), 255);
  EXPECT_STREQ(CARD_ParserVersion(), "1.0");
}

/// Feeds `filler` after `start` until memory runs out. Exits with 0 if the next line is then read well.
[[noreturn]] void exhaustMemory(const std::string& start, const std::string& filler) {
  std::string chunk;
  while (chunk.size() < 65536) chunk += filler;
  Transcript transcript;
  // The chunk and the start are dealt with before the limit is set, so that memory runs out in the
  // loop.
  transcript.feed(start);

  const test::MemoryLimit limit(16 << 20);
  while (transcript.feed(chunk)) continue;

  transcript.feed("\nB;C=d:e", true);
  // Leaves without running destructors or exit handlers, while the limit still holds.
  _exit(transcript.text().ends_with("B[C|d]<e>.") ? 0 : 1);
}

TEST(CardParserDeathTest, FailsTheStepWhenMemoryRunsOut) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "A sanitizer does not survive a limit on the address space";
#endif
  // The four starts let different things grow: a value, a parameter's value, a parameter's value
  // behind an open quote, and the number of parameters. Each runs in a child process, so the limit
  // does not touch the other tests.
  EXPECT_EXIT(exhaustMemory("N:", "x"), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(exhaustMemory("N;A=", "x"), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(exhaustMemory("N;A=\":", "x"), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(exhaustMemory("N", ";P"), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zv
