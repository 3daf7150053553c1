/*
 * Checks the helpers that build, edit and read URLs. Building and editing run from one table of
 * results and expected texts, where a null text means that the helper must answer nil, while a
 * missing host or a relative path raises. Reading covers path, port and query.
 */
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Files/NSURL+ZVExtensions.h"

namespace zv {
namespace {

Ref<NSURL> url(const char* text) { return NSURL::URLWithString(text); }

TEST(URLExtensions, BuildAndEditURLs) {
  // URLWithScheme refuses a raw space, while path components are escaped, so "a#1%.ics" becomes
  // "a%231%25.ics". A byte that isn't UTF-8 is escaped as it is, but a lone surrogate has no UTF-8
  // form and gives nil. A port of 0 is left out, and an added slash goes before the query.
  const std::pair<Ref<NSURL>, const char*> cases[] = {
      {URLWithScheme("ftp", "h", "/a/b"), "ftp://h/a/b"},
      {URLWithScheme("ftp", "h", NSNumber::numberWithInt(990), "/a"), "ftp://h:990/a"},
      {URLWithScheme("ftp", "::1", NSNumber::numberWithInt(0), "/a"), "ftp://[::1]/a"},
      {URLWithScheme("ftp", "h", "/a b"), nullptr},
      {fileURLWithPathComponents(NSArray::array()), "file:///"},
      {fileURLWithPathComponents(NSArray::array({"/", "a b", "c"})), "file:///a%20b/c"},
      {fileURLWithPathComponents(NSArray::array({"a", "/"})), "file:///a/"},
      {URLByAppendingTrailingSlashToPath(url("http://h/cal?q")), "http://h/cal/?q"},
      {URLByAppendingTrailingSlashToPath(url("http://h/cal/")), "http://h/cal/"},
      {URLByAppendingTrailingSlashToPath(url("")), ""},
      {URLByAppendingPathComponent(url("http://h/cal"), "a#1%.ics"), "http://h/cal/a%231%25.ics"},
      {URLByAppendingPathComponent(url("http://h"), "a"), nullptr},
      {URLByAppendingPathComponent(url("http://h/cal"), NSString::stringWithFileSystemBytes("a\xFF")),
       "http://h/cal/a%FF"},
      {URLByAppendingPathComponent(url("http://h/cal"), make<NSString>(std::u16string{u'a', 0xD800})),
       nullptr},
      {fileURLWithPathComponents(NSArray::array({"/", make<NSString>(std::u16string{u'a', 0xDFFF})})),
       nullptr},
      {URLByDeletingLastPathComponent(url("http://h:81/a%20b/c.ics")), "http://h:81/a%20b/"},
      {URLByDeletingLastPathComponent(url("http://h/cal/old/")), "http://h/cal/"},
      {URLByDeletingLastPathComponent(url("http://h")), "http://h/"},
  };
  for (const auto& [actual, expected] : cases) {
    EXPECT_EQ(actual ? actual->absoluteString() : nullptr, expected);
  }

  EXPECT_EQ(test::raisedBy([] { URLWithScheme("ftp", nullptr, nullptr); }),
            "NSInternalInconsistencyException: Invalid parameter not satisfying: host");
  EXPECT_EQ(test::raisedBy([] { URLWithScheme("ftp", "h", "a/b"); }),
            "NSInternalInconsistencyException: The path supplied is not an absolute path");
}

TEST(URLExtensions, ReadThePathAndPort) {
  EXPECT_EQUAL_OBJECTS(pathComponents(url("http://h/a/b%20c/")), NSArray::array({"/", "a", "b c"}));
  EXPECT_EQ(lastPathComponent(url("http://h/a/b/")), "b");
  EXPECT_FALSE(lastPathComponent(url("http://h")));
  // Without a port in the text the answer is 0, not the scheme's default.
  EXPECT_EQ(portInteger(url("http://h/")), 0);
  EXPECT_EQ(portInteger(url("http://h:8080/")), 8080);
}

TEST(URLExtensions, ADroppedQueryPairDoesNotSwallowTheNextName) {
  // A pair is split at its first "=", so b keeps "A+c=d", and the plus is not read as a space. A
  // later value replaces an earlier one. Pairs that lack a name or value, or whose escapes aren't
  // UTF-8, are dropped whole.
  const std::pair<const char*, const char*> cases[] = {
      {"?a=1&b=%41+c=d", "{a = 1; b = A+c=d}"},
      {"?a=1&a=2&b", "{a = 2}"},
      {"?a=&b=2", "{b = 2}"},
      {"?a&b=2", "{b = 2}"},
      {"?=1&a=%E9&b=2", "{b = 2}"},
      {"?", "{}"},
  };
  for (const auto& [query, expected] : cases) EXPECT_EQ(queryDictionary(url(query))->description(), expected);
  // No query at all gives nil, unlike "?", which gives an empty dictionary.
  EXPECT_FALSE(queryDictionary(url("http://h/")));
}

}  // namespace
}  // namespace zv
