/*
 * Checks the vCard parser by flattening the tree it builds into one line of text and comparing
 * that with an expected line. A text goes through parse, which outlines the parser's cards one
 * after another. There outline picks a helper by the entry's type, and the helpers for groups and
 * cards call it again for what they hold.
 */
#include <set>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/VCard/ZVvParser.h"

namespace zv {
namespace {

using namespace std::string_literals;

std::string outline(const Ref<NSObject>& entry);

std::string outlineOfProperty(const ZVvParserProperty& property) {
  std::string text;
  for (NSUInteger i = 0; i < property.count(); ++i) {
    const auto value = property.valueAtIndex(i);
    text += ";" + property.labelAtIndex(i)->UTF8String() + (value ? "=" + value->UTF8String() : "");
  }
  // A property without a string value shows the description of its bytes instead, which is how the
  // photo of the 2.1 fixture comes out as "<ffd8ffe0 ...>".
  const auto value = property.stringValue();
  return text + ":" + (value ? value : property.data()->description())->UTF8String();
}

std::string outlineOfGroup(const NSDictionary& group) {
  // The set sorts the lines by their bytes, so the outline does not depend on the dictionary's
  // order: "A:c" comes before "a:b".
  std::set<std::string> lines;
  for (const auto& [name, property] : group) lines.insert(outline(name) + outline(property) + "|");
  std::string text = "(";
  for (const auto& line : lines) text += line;
  return text + ")";
}

std::string outlineOfCard(const ZVvParserCard& card) {
  std::string text = "{" + (card.cardName() ? outline(card.cardName()) : "nil") + "|";
  for (NSUInteger i = 0; i < card.count(); ++i) {
    text += outline(card.nameAtIndex(i)) + outline(card.propertyAtIndex(i)) + "|";
  }
  return text + "}";
}

/// A tree on one line: "{CARD|NAME;LABEL=value:data|group(NAME:data|)|}".
std::string outline(const Ref<NSObject>& entry) {
  if (const auto property = cast<ZVvParserProperty>(entry)) return outlineOfProperty(*property);
  if (const auto group = cast<NSDictionary>(entry)) return outlineOfGroup(*group);
  if (const auto card = cast<ZVvParserCard>(entry)) return outlineOfCard(*card);
  return entry->description()->UTF8String();
}

/// The outlines of the cards, and "!" when the text is refused.
std::string parse(ZVvParser& parser, const Ref<NSString>& text) {
  // The cards are outlined after a failure too, so "{A|N:1|}!" shows what the parser kept from
  // before the bad line.
  const bool didSucceed = parser.parseString(text);
  std::string result;
  for (const auto& card : parser.cards()) result += outline(card);
  return didSucceed ? result : result + "!";
}

/// The fixture's lines end with CR LF; `lineEnd` takes their place.
std::string parseFixture(const std::string& name, std::string_view lineEnd = "\r\n") {
  std::string text = test::contentsOfFile(test::sourcePath("Tests/Support/Fixtures/VCard/" + name));
  // The search goes on behind the inserted text. "\r\r\n" itself holds "\r\n", so a search from
  // the same place would find it again and never end.
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += lineEnd.size()) {
    text.replace(at, 2, lineEnd);
  }
  ZVvParser parser;
  return parse(parser, text);
}

Ref<ZVvParserCard> firstCard(const Ref<NSString>& text) {
  ZVvParser parser;
  EXPECT_TRUE(parser.parseString(text));
  return parser.cards()->objectAtIndex<ZVvParserCard>(0);
}

TEST(ZVvParser, ReadsVCard21) {
  const std::string tree =
      "{VCARD|VERSION:2.1|N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Иванова;Мария;;;|"
      "TEL;CELL;PREF:+15550100|PHOTO;ENCODING=BASE64;JPEG:<ffd8ffe0 00104a46 494600ff d9>|}"
      "{VCARD|VERSION:2.1|FN;CHARSET=UTF-8;QUOTED-PRINTABLE:山田 花子|"
      "NOTE;QUOTED-PRINTABLE:one\r\ntwo|}";
  EXPECT_EQ(parseFixture("phone-2.1.vcf"), tree);
  // The same export after a second conversion of its line ends keeps its folded values.
  EXPECT_EQ(parseFixture("phone-2.1.vcf", "\r\r\n"), tree);
}

TEST(ZVvParser, ReadsVCard30) {
  // Unlike "ENCODING=BASE64" in the 2.1 fixture, "ENCODING=b" leaves the photo as text. The
  // backslash before the comma stays in the value.
  EXPECT_EQ(parseFixture("contacts-3.0.vcf"),
            "{VCARD|VERSION:3.0|N:Müller;Zoë;;;|"
            "item1(EMAIL;type=INTERNET;type=pref:zoe@example.org|X-LABEL:Club|)|"
            "item2(ADR;type=HOME:;;1 Main St\\, Flat 2;Springfield;;;|)|"
            "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgD/2Q==|}");
}

TEST(ZVvParser, ReadsVCard40) {
  // A quoted parameter value keeps its quotes, and the colons, commas and semicolons in it split
  // nothing. After the colon that ends the parameters, ";ext=7" is plain data.
  EXPECT_EQ(parseFixture("contacts-4.0.vcf"),
            "{VCARD|VERSION:4.0|FN:Ελένη 🌿|TEL;VALUE=uri;TYPE=\"voice,home\":tel:+1-555-0101;ext=7|"
            "ADR;GEO=\"geo:12.3,45.6\";LABEL=\"Gate 4; rear\":;;Quay;;;;|"
            "PHOTO:data:image/jpeg;base64,/9j/4AAQSkZJRgD/2Q==|}");
}

TEST(ZVvParser, ReadsICalendar) {
  EXPECT_EQ(parseFixture("meeting.ics"),
            "{VCALENDAR|VERSION:2.0|card{VEVENT|DTSTART;TZID=\"(UTC+01:00) Berlin\":20240101T100000|"
            "ATTENDEE;CN=\"Doe; Jane\";RSVP=TRUE:mailto:jane@example.org|card{VALARM|TRIGGER:-PT15M|}|"
            "SUMMARY:Plan the year|}|card{VTODO|SUMMARY:Book a room|}|}");
}

TEST(ZVvParser, BuildsTheTreeOfEachTextAfresh) {
  // "QU" and "JD" join to "QUJD", the Base64 form of "ABC". The empty parameter value in "X;P=:y"
  // fails the parse, so the second N is missing. "i1" and "I1" are one group, in which A:c
  // replaces A:a while "a" stays a name of its own. The s suffix keeps the NUL in the string, and
  // the text ends there.
  const std::pair<Ref<NSString>, std::string> cases[] = {
      {"begin:vcard\rN:a\r b\r\r\nN:c\nend:vcard", "{vcard|N:ab|N:c|}"},
      {"BEGIN:A\r\r\nPHOTO;BASE64:QU\r\r\n JD\r\r\r\nNOTE:a\r\r\n\tb\r\r\n", "{A|PHOTO;BASE64:ABC|NOTE:ab|}"},
      {"BEGIN:A\rN:a\r\r b\r\rN:c\r\r", "{A|N:a|N:c|}"},
      {"BEGIN:A\nBEGIN:B\nN:1", "{A|card{B|N:1|}|}"},
      {"BEGIN:A\nN:1\nX;P=:y\nN:2\nEND:A", "{A|N:1|}!"},
      {"BEGIN:A\nEND:A\nEND:A\nN:lost\ng.N:lost\nBEGIN;P=1:B\nEND:B", "{A|}{B|}"},
      {"BEGIN:A\nX;P", "{A|}"},
      {"BEGIN:\nN:1\nEND:\nBEGIN;QUOTED-PRINTABLE:=FF", "{nil|N:1|}{nil|}"},
      {"BEGIN:A\nN:1\0\nN:2"s, "{A|N:1|}"},
      {"BEGIN:A\ni1.A:a\nx.y.z:1\ni1.a:b\nI1.A:c", "{A|i1(A:c|a:b|)|x.y.z:1|}"},
      {"BEGIN:A\nÉ.A:a\né.B:b", "{A|É(A:a|B:b|)|}"},
      {"BEGIN:A\nTEL:1\ntel.A:a\nTel.B:b", "{A|TEL:1|tel(A:a|B:b|)|}"},
      {"BEGIN:A\nBEGIN:B\nEND:B\ncard.A:a", "{A|card{B|}|card(A:a|)|}"},
      {" BEGIN:A", "!"},
      {"\nBEGIN:A", "!"},
      {u"\uFEFFBEGIN:A", "!"},
      {"", "!"},
      {nullptr, "!"},
  };
  // One parser serves all the cases, so a card left over from one text would show up in the next
  // result.
  ZVvParser parser;
  for (const auto& [text, tree] : cases) EXPECT_EQ(parse(parser, text), tree) << testing::PrintToString(text);
}

TEST(ZVvParser, NoExceptionCrossesACallback) {
  ZVvParser parser;
  // A null first entry ends the parameter list. The name "\xFF" below is not valid UTF-8; it must
  // leave the card without an entry and the parser fit for another text.
  const char* params[] = {nullptr, nullptr};
  ZVvParserPropertyDidParse(&parser, "BEGIN", params);
  ZVvParserDataDidParse(&parser, "A", 1);
  ZVvParserPropertyDidParse(&parser, "\xFF", params);
  EXPECT_EQ(outline(parser.cards()->lastObject()), "{A|}");
  EXPECT_EQ(parse(parser, "BEGIN:B"), "{B|}");
}

TEST(ZVvParserCard, FindsEntriesByNameAndIndex) {
  const auto card = firstCard("BEGIN:VCARD\nN:a\nTEL;HOME:1\nTEL:2");
  // The lookup ignores case, wants the whole name and gives the first of the two TEL entries.
  const auto phone = card->propertyWithName<ZVvParserProperty>("tel");
  EXPECT_EQ(phone, card->propertyAtIndex(1));
  EXPECT_EQ(card->propertyWithName("TE"), nullptr);

  phone->appendData(NSData::dataWithBytes("23"));
  EXPECT_RAISES(phone->addValue("x", nullptr), NSInvalidArgumentException);
  EXPECT_EQ(outline(phone), ";HOME:123");
  EXPECT_RAISES(card->nameAtIndex(3), NSRangeException);
  EXPECT_RAISES(card->propertyAtIndex(3), NSRangeException);
  EXPECT_RAISES(phone->labelAtIndex(1), NSRangeException);
  EXPECT_RAISES(phone->valueAtIndex(1), NSRangeException);
}

TEST(ZVvParserCard, DescribesNestedCardsInFull) {
  // The empty name of the nested card is printed as (null). The qualified calls to
  // NSObject::description give the plain prefix, where a virtual call would give the card's full
  // text.
  const auto card = firstCard("BEGIN:A\nBEGIN:\nEND:\nN:1");
  EXPECT_EQUAL_OBJECTS(card->description(),
                       NSString::stringWithFormat(
                           "%@ cardName = A\npropertyCount = 2\n{\n"
                           "\tname = card ; property = %@ cardName = (null)\npropertyCount = 0\n{\n}\n"
                           "\tname = N ; property = %@\n}",
                           card->NSObject::description(), card->propertyAtIndex(0)->NSObject::description(),
                           card->propertyAtIndex(1)));
}

TEST(ZVvParserCard, AMillionNestedCardsNeedNoStack) {
  constexpr int kDepth = 1'000'000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "BEGIN:X\n";
  // outline would not do here, since it calls itself for each level and so needs the stack that
  // this test does without.
  const auto description = firstCard(text)->description();
  EXPECT_EQ(std::ranges::count(description->characters(), u'}'), kDepth);
}

}  // namespace
}  // namespace zv
