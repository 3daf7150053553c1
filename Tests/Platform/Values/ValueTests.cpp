#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSIndexSet.h"
#include "ZVFoundation/Platform/Values/NSSet.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {
namespace {

TEST(Collections, RaiseWhenChangedDuringAWalk) {
  const auto array = NSMutableArray::array({"a", "b"});
  const auto dictionary = NSMutableDictionary::dictionary({{"a", "b"}});
  const auto set = NSMutableSet::set({"a"});
  EXPECT_RAISES(for (const auto& element : array) array->addObject(element), NSGenericException);
  EXPECT_RAISES(for (const auto& entry : dictionary) dictionary->removeObjectForKey(entry.first),
                NSGenericException);
  EXPECT_RAISES(for (const auto& element : set) set->removeObject(element), NSGenericException);
}

TEST(Collections, RefuseNilAndBadIndexesWithoutChanging) {
  const auto array = NSMutableArray::array({"a"});
  EXPECT_RAISES(array->addObject(nullptr), NSInvalidArgumentException);
  EXPECT_RAISES(array->insertObject("b", 2), NSRangeException);
  EXPECT_RAISES(array->removeObjectsAtIndexes(make<NSIndexSet>(NSIndexSet::Storage{0, 1})), NSRangeException);
  EXPECT_RAISES(NSMutableArray().removeLastObject(), NSRangeException);
  EXPECT_RAISES(array->replaceObjectsInRange({1, 1}, array), NSRangeException);
  EXPECT_EQUAL_OBJECTS(array, NSArray::array({"a"}));
}

TEST(NSMutableArray, ReplacesARangeWithTheElementsOfAnArrayOrOfItself) {
  const struct {
    NSRange range;
    Ref<NSArray> others;  // nil, unless `withItself`
    bool withItself;
    Ref<NSArray> result;
  } cases[] = {
      {{1, 2}, NSArray::array({"x", "y", "z"}), false, NSArray::array({"a", "x", "y", "z", "d"})},
      {{0, 0}, NSArray::array({"x"}), false, NSArray::array({"x", "a", "b", "c", "d"})},
      {{4, 0}, NSArray::array({"x", "y"}), false, NSArray::array({"a", "b", "c", "d", "x", "y"})},
      {{0, 4}, nullptr, false, NSArray::array()},
      {{1, 2}, nullptr, true, NSArray::array({"a", "a", "b", "c", "d", "d"})},
  };
  for (const auto& [range, others, withItself, result] : cases) {
    const auto array = NSMutableArray::array({"a", "b", "c", "d"});
    array->replaceObjectsInRange(range, withItself ? array : others);
    EXPECT_EQUAL_OBJECTS(array, result);
  }
}

TEST(NSDictionary, CopiesItsKeysAndFindsEqualNumbersOfAnyKind) {
  const auto key = make<NSMutableString>(u"name");
  const auto dictionary = NSDictionary::dictionary({{key, "x"}, {NSNumber::numberWithInt(1), "one"}});
  key->appendString("d");
  EXPECT_EQ(dictionary->objectForKey("name"), "x");
  EXPECT_EQ(dictionary->objectForKey(NSNumber::numberWithDouble(1)), "one");
}

TEST(NSNumber, ComparesExactlyAndHoldsARealToTheLimits) {
  EXPECT_EQ(NSNumber::numberWithInteger(-1)->compare(NSNumber::numberWithUnsignedInteger(UINT64_MAX)),
            NSOrderedAscending);
  EXPECT_FALSE(NSNumber::numberWithInteger(INT64_MAX)->isEqual(NSNumber::numberWithInteger(INT64_MAX - 1)));
  EXPECT_EQ(NSNumber::numberWithDouble(1e300)->integerValue(), INT64_MAX);
}

TEST(NSMutableData, MayAppendItself) {
  const auto data = make<NSMutableData>("ab", 2);
  for (int i = 0; i < 16; ++i) data->appendData(data);
  EXPECT_EQ(data->length(), 2U << 16);
  EXPECT_EQ(data->view().find_first_not_of("ab"), std::string::npos);
}

TEST(NSURL, TakesValidTextApart) {
  const struct {
    const char *text, *parts;
  } cases[] = {
      {"https://a%40b:p%3Aw@Host:8443/c%20d/?q=1#f?", "https|a@b|p:w|Host|8443|/c d|q=1"},
      {"http://[::1]:80", "http|(null)|(null)|::1|80||(null)"},
      {"http://h:/#x", "http|(null)|(null)|h|(null)|/|(null)"},
      {"file:///tmp/x", "file|(null)|(null)|(null)|(null)|/tmp/x|(null)"},
      {"a/b:c?", "(null)|(null)|(null)|(null)|(null)|a/b:c|"},
  };
  for (const auto& test : cases) {
    const auto url = NSURL::URLWithString(test.text);
    EXPECT_EQ(NSString::stringWithFormat("%@|%@|%@|%@|%@|%@|%@", url->scheme(), url->user(), url->password(),
                                         url->host(), url->port(), url->path(), url->query()),
              test.parts);
  }
  for (const char* invalid : {"http://h/a b", "http://h/%4", "http://h/é", "http://h:x/"}) {
    EXPECT_FALSE(NSURL::URLWithString(invalid)) << invalid;
  }
}

TEST(NSURL, ResolvesReferencesAndEscapesFilePaths) {
  const auto base = NSURL::URLWithString("https://h/cal/work/");
  EXPECT_EQ(NSURL::URLWithString("../a%20b.ics", base)->absoluteString(), "https://h/cal/a%20b.ics");
  EXPECT_FALSE(base->URLByReplacingEncodedPath(".evil.example/"));
  const auto file = NSURL::fileURLWithPath("/a b/#%?é");
  EXPECT_EQ(file->absoluteString(), "file:///a%20b/%23%25%3F%C3%A9");
  EXPECT_EQ(file->path(), "/a b/#%?é");
}

}  // namespace
}  // namespace zv
