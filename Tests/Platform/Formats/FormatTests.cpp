/*
 * Puts property lists, XML documents and archives through their readers and writers, and checks
 * that damaged or hostile input gives a null result. One sample value feeds both the property list
 * and the archive round trips, while the byte helpers build binary input by hand. Each text given
 * to parse() goes through the reader that makes a tree and the one that does not, so the tests
 * that use it hold both to the same verdict.
 */
#include <plist/plist.h>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Formats/NSCoder.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Platform/Formats/NSXMLDocument.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Platform/Values/NSNull.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Platform/Values/NSSet.h"

namespace zv {
namespace {

using Lists = NSPropertyListSerialization;

// Each call builds new objects, so comparing the results of two calls tests equality of value, not
// identity. The data needs its explicit length because it starts with a NUL; 2 keeps 00 FF and
// leaves out the 0x10.
Ref<NSDictionary> everyKindOfValue() {
  return NSDictionary::dictionary({
      {"text <&>", " two\r\nlines, 予定 📅 "},
      {"numbers",
       NSArray::array({NSNumber::numberWithBool(true), NSNumber::numberWithInteger(INT64_MIN),
                       NSNumber::numberWithUnsignedInteger(UINT64_MAX), NSNumber::numberWithDouble(0.1)})},
      {"dates", NSArray::array({NSDate::dateWithTimeIntervalSince1970(-86400), NSDate::distantFuture()})},
      {"data", NSData::dataWithBytes("\0\xFF\x10", 2)},
      {"empty", NSArray::array({"", NSArray::array(), NSDictionary::dictionary(), make<NSData>()})},
  });
}

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string bigEndian(NSUInteger number, int size) {
  // The test lowers size before the body reads it, so bigEndian(0x0404, 4) shifts by 24, 16, 8 and
  // 0 and gives 00 00 04 04.
  std::string bytes;
  while (size-- > 0) bytes += static_cast<char>(number >> (8 * size));
  return bytes;
}

/// A binary list of `count` arrays. Each holds the next one `width` times, and the last one holds
/// the first when the list is cyclic.
std::string binaryChain(NSUInteger count, int width, bool isCyclic) {
  std::string bytes = "bplist00";
  std::string table;
  // With binaryChain(3, 1, true) each array takes five bytes, a marker and one four-byte
  // reference. They start at 8, 13 and 18, the table starts at 23, and the last array refers to (2
  // + 1) % 3 = 0, the first.
  for (NSUInteger i = 0; i < count; ++i) {
    const int members = i + 1 < count || isCyclic ? width : 0;
    table += bigEndian(bytes.size(), 4);
    // The marker's low four bits hold the member count, and 15 there announces a longer count, so
    // width must stay below 15.
    bytes += static_cast<char>(0xA0 + members) + repeated(bigEndian((i + 1) % count, 4), members);
  }
  // The two 04 bytes say that table entries and references are four bytes long. After them come
  // the object count, the top object and the table's start, which is bytes.size() because bytes
  // itself still ends with the last array.
  return bytes + table + bigEndian(0x0404, 8) + bigEndian(count, 8) + bigEndian(0, 8) +
         bigEndian(bytes.size(), 8);
}

Ref<NSData> asBinary(const Ref<NSData>& xml) {
  plist_t tree = nullptr;
  plist_from_xml(xml->view().data(), static_cast<uint32_t>(xml->length()), &tree);
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(tree, &bytes, &length);
  // The binary buffer is separate from the tree, so the tree can go before the bytes are wrapped.
  plist_free(tree);
  return NSData::dataWithBytesNoCopy(bytes, length);
}

TEST(PropertyList, MakesTheRoundTripAsXMLAndThroughAnotherWritersBinaryForm) {
  const Ref<NSData> xml = Lists::dataFromPropertyList(everyKindOfValue());
  for (const auto& data : {xml, asBinary(xml)}) {
    EXPECT_EQUAL_OBJECTS(Lists::propertyListFromData(data), everyKindOfValue());
    const auto editable =
        cast<NSMutableDictionary>(Lists::propertyListFromData(data, NSPropertyListMutableContainers));
    EXPECT_TRUE(editable->objectForKey<NSMutableArray>("numbers"));
    EXPECT_FALSE(cast<NSMutableDictionary>(Lists::propertyListFromData(data)));
    // For 100 bytes this tries the lengths 0 to 98. The prefix that lacks just the last byte is
    // left out, since XML that loses only a final newline is still whole.
    for (NSUInteger length = 0; length + 1 < data->length(); ++length) {
      ASSERT_FALSE(Lists::propertyListFromData(NSData::dataWithBytes(data->bytes(), length))) << length;
    }
  }
}

TEST(PropertyList, CarriesValuesLargerThanAParsersUsualLimit) {
  // Base64 makes 16,000,000 characters of these bytes, all in one element.
  const auto data = NSData::dataWithBytes(std::string(12'000'000, 'x'));
  EXPECT_TRUE(data->isEqual(Lists::propertyListFromData(Lists::dataFromPropertyList(data))));
}

TEST(PropertyList, RefusesToWriteWhatItCouldNotReadBack) {
  const auto cycle = NSMutableArray::array();
  cycle->addObject(cycle);
  // In turn: a list without end, a value with no property list form, a character that XML 1.0
  // cannot hold, and a key that is not a string.
  for (const auto& list : NSArray::array(
           {cycle, NSNull::null(), "bell \a", NSDictionary::dictionary({{NSDate::date(), "x"}})})) {
    Ref<NSError> error;
    EXPECT_FALSE(Lists::dataFromPropertyList(list, &error));
    EXPECT_EQ(error->domain(), NSPropertyListErrorDomain);
  }
  // The array owns itself, so it would never be freed if it kept its member.
  cycle->removeAllObjects();
}

TEST(PropertyList, GivesAnErrorForHostileBytes) {
  // Shows that the builder's lists are readable, so the refusals below come from a chain's depth,
  // cycle or size. These four arrays unfold to 1 + 2 + 4 + 8 = 15.
  ASSERT_TRUE(Lists::propertyListFromData(NSData::dataWithBytes(binaryChain(4, 2, false))));
  const std::string cases[] = {
      "<plist>" + repeated("<array>", 200'000) + repeated("</array>", 200'000) + "</plist>",
      "<plist><dict><key>a</key></dict></plist>",
      "<plist><dict><string>a</string><true/></dict></plist>",
      "<plist><integer>99999999999999999999</integer></plist>",
      "<plist><integer>1 2</integer></plist>",
      "<plist><string>a<array/></string></plist>",
      "<plist><data>a*==</data></plist>",
      "<plist><date>soon</date></plist>",
      "<html><body>Not Found</body></html>",
      binaryChain(200'000, 1, false),
      binaryChain(3, 1, true),
      test::contentsOfFile(test::sourcePath("Tests/Fuzz/Seeds/PropertyList/nul-in-key.bin")),
      binaryChain(60, 2, false),  // Unfolds to 2^60 arrays.
  };
  for (const std::string& bytes : cases) {
    Ref<NSError> error;
    EXPECT_FALSE(Lists::propertyListFromData(NSData::dataWithBytes(bytes), NSPropertyListImmutable, &error));
    EXPECT_TRUE(error) << bytes.substr(0, 60);
  }
}

/// Also checks that reading without a tree accepts and refuses the same.
Ref<NSXMLDocument> parse(const std::string& text) {
  const auto data = NSData::dataWithBytes(text);
  auto document = NSXMLDocument::initWithData(data);
  // Only null or not null is compared, so a well-formed text without any such record must still
  // give an array.
  EXPECT_EQ(!NSXMLDocument::fieldOfEachRecord(data, "a", "b", nullptr), !document) << text.substr(0, 200);
  return document;
}

TEST(NSXMLDocument, FindsChildrenByNamespaceAndOutlivesItsHandle) {
  // The document's handle is a temporary that is gone after this statement, so the root must keep
  // the tree alive by itself.
  const auto root =
      parse(R"(<a xmlns:D="DAV:"><D:x n="1">one &amp; <b>two</b></D:x><x/><y><D:x/></y></a>)")->rootElement();
  const auto found = root->elementsForLocalName("x", "DAV:");
  ASSERT_EQ(found->count(), 1U);
  EXPECT_EQ(found->objectAtIndex<NSXMLElement>(0)->stringValue(), "one & two");
  EXPECT_EQ(found->objectAtIndex<NSXMLElement>(0)->attributeForName("n"), "1");
}

TEST(NSXMLDocument, ReadsTheFirstFieldOfEachRecordAndNoNamesakeElsewhere) {
  const auto data = NSData::dataWithBytes(std::string(R"(<all xmlns="u" xmlns:o="other">
    <r><o:f>foreign</o:f><p><f>deeper</f></p><f>a &amp; <i>b</i><!-- c --> <![CDATA[<d>]]></f><f>second</f></r>
    <r/><f>outside</f><o:r><f>foreign record</f></o:r><p><r><f>deeper record</f></r></p>
    <r><f/></r></all>)"));
  // The second record has no field and adds nothing, while the last has an empty one and adds "".
  // Text inside <i> and CDATA counts, the comment does not.
  const auto texts = NSXMLDocument::fieldOfEachRecord(data, "r", "f", "u");
  ASSERT_EQ(texts->count(), 2U);
  EXPECT_EQ(texts->objectAtIndex<NSString>(0), "a & b <d>");
  EXPECT_EQ(texts->objectAtIndex<NSString>(1), "");
}

TEST(NSXMLDocument, NeverReadsAFileOrExpandsAnEntity) {
  const test::ScratchFolder folder;
  const std::string definitions = folder.write("secret.dtd", "<!ENTITY e 'secret'>");
  EXPECT_FALSE(parse("<!DOCTYPE a [<!ENTITY e SYSTEM 'file://" + definitions + "'>]><a>&e;</a>"));
  EXPECT_FALSE(parse("<!DOCTYPE a SYSTEM 'x' \n [<!ENTITY e 'ha'><!ENTITY f '&e;&e;'>]><a>&f;</a>"));
  const std::string type = "<!DOCTYPE a SYSTEM 'file://" + definitions + "'>";
  EXPECT_FALSE(parse(type + "<a>&e;</a>"));
  EXPECT_FALSE(parse(type + "<a n='&e;'/>"));
  // The same document type is accepted when the text uses only a predefined entity and a character
  // reference, so the two refusals above are due to &e; alone.
  EXPECT_EQ(parse(type + "<a>&lt;&#65;</a>")->rootElement()->stringValue(), "<A");
}

class Note : public NSObject, public NSCoding {
 public:
  Note() = default;
  // Members are initialized in the order of their declaration, so text must stay declared before
  // flag to match the order in which encodeWithCoder writes them.
  explicit Note(NSUnarchiver& coder) : text(coder.decodeObject<NSString>()), flag(coder.decodeChar()) {}

  void encodeWithCoder(NSArchiver& coder) const override {
    coder.encodeObject(text);
    coder.encodeChar(flag);
  }

  Ref<NSString> text;
  std::int8_t flag = -3;
};

// Unregistered, below, derives from Note but has no such constant of its own, and the archiver
// refuses it.
const ArchivedClass<Note> archivedNote;

TEST(Archive, MakesTheRoundTripAndRefusesEveryTruncation) {
  const auto values = NSArray::array({everyKindOfValue(), NSSet::set({"a", NSNull::null()})});
  const Ref<NSData> data = NSArchiver::archivedDataWithRootObject(NSArray::array({values, make<Note>()}));

  const auto restored = cast<NSArray>(NSUnarchiver::unarchiveObjectWithData(data));
  EXPECT_EQUAL_OBJECTS(restored->objectAtIndex(0), values);
  EXPECT_FALSE(restored->objectAtIndex<Note>(1)->text);
  EXPECT_EQ(restored->objectAtIndex<Note>(1)->flag, -3);

  // Unlike the property list loop, this one also tries the prefix that lacks only the last byte.
  for (NSUInteger length = 0; length < data->length(); ++length) {
    Ref<NSError> error;
    ASSERT_FALSE(NSUnarchiver::unarchiveObjectWithData(NSData::dataWithBytes(data->bytes(), length), &error));
    ASSERT_TRUE(error);
  }
}

TEST(Archive, RefusesEndlessNestingAndUnknownClasses) {
  // A reader that called itself for each level would go 200,000 calls deep on these 1,800,011
  // bytes.
  const auto endless = NSData::dataWithBytes("ZVArchive1" + repeated("A" + bigEndian(1, 8), 200'000) + "N");
  EXPECT_FALSE(NSUnarchiver::unarchiveObjectWithData(endless));
  struct Unregistered : Note {};
  EXPECT_RAISES(NSArchiver::archivedDataWithRootObject(make<Unregistered>()), NSInconsistentArchiveException);
}

}  // namespace
}  // namespace zv
