/*
 * Runs transfers against local servers and proxies and checks both what the caller gets and what
 * the server saw. fetched() turns a transfer into one string, the body or an error's domain and
 * code, while resultOfFetching() runs a ZVDAVRunner directly for requests with header fields or a
 * timeout of their own. Cookies, preferences and proxy variables live outside the transfer, so a
 * test sets them before the fetch they are to affect. The last tests let a pending cancellation
 * take effect inside the log callback and around the freeing of a handle.
 */
#include <gmock/gmock.h>

#include <thread>

#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Servers/FTPServer.h"
#include "Tests/Support/Servers/Proxies.h"
#include "Tests/Support/Servers/SSHServer.h"
#include "Tests/Support/Servers/ScriptedServer.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/ThreadEndings.h"
#include "Tests/Support/Transfers.h"
#include "ZVFoundation/Platform/URLLoading/NSHTTPCookieStorage.h"
#include "ZVFoundation/Platform/URLLoading/ProxySettings.h"
#include "ZVFoundation/Source/Network/Private/ZVCURLCallbacks.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"
#include "ZVFoundation/Source/Network/ZVDAVRunner.h"

namespace zv {
namespace {

using namespace test;
using namespace testing;

// prepareCURL() must come before performCURL(), and the outcome is read from result() afterwards
// as a plain CURLcode, not as an NSError.
int resultOfFetching(const Ref<NSURLRequest>& request) {
  ZVDAVRunner runner(request, nullptr, nullptr, ZVDAVOperation::fetch);
  runner.prepareCURL();
  runner.performCURL();
  return runner.result();
}

void setCookie(const Ref<NSString>& name, const Ref<NSString>& value) {
  NSHTTPCookieStorage::sharedHTTPCookieStorage().setCookie(
      NSHTTPCookie::cookieWithProperties({.name = name, .value = value, .domain = loopbackHost}));
}

TEST(ZVCURL, IsAbstractAndComparesByClassAndRequest) {
  const auto request = requestFor("http://example.org/");
  const auto first = make<ZVCURL>(request, "one", "secret");
  const auto second = make<ZVCURL>(request, nullptr, nullptr);
  EXPECT_FALSE(first->isEqual(make<ZVDAVRunner>(request, nullptr, nullptr, ZVDAVOperation::fetch)));

  // The two transfers still equal each other after this change, but not a third one made from the
  // changed request: each keeps the request as it was when the transfer was made. The differing
  // logins of the first two play no part.
  request->setValue("1", "Depth");
  EXPECT_EQUAL_OBJECTS(first, second);
  EXPECT_EQ(first->hash(), second->hash());
  EXPECT_FALSE(first->isEqual(make<ZVCURL>(request, nullptr, nullptr)));
  EXPECT_RAISES(first->performCURL(), NSInvalidArgumentException);
}

TEST(ZVCURL, ReadsReplyHeadersWhateverTheirLineEnds) {
  const ZVCURL transfer(nullptr, nullptr, nullptr);
  for (const std::string end : {"\r\n", "\r", "\n"}) {
    std::string text;
    // The status line has a colon but is no field. Names come out in lower case, the two cookie
    // lines join as "a=1, b=2", and the address keeps its colons. Note, whose value holds another
    // colon with a space, is absent together with its folded line. The byte E9 is read as Latin-1,
    // which gives é.
    for (const char* line : {"HTTP/1.1 200 Fine: yes", "ETag: \"x\"", "Set-Cookie: a=1", "SET-COOKIE: b=2",
                             "Location: http://h:81/", "Note: a: b", " folded", "Name: caf\xe9", ""}) {
      text += line + end;
    }
    const auto headers = NSData::dataWithBytes(text);
    EXPECT_EQ(transfer.responseForServerHTTPHeaders(headers), "HTTP/1.1 200 Fine: yes");
    EXPECT_EQUAL_OBJECTS(
        transfer.dictionaryForServerHTTPHeaders(headers),
        NSDictionary::dictionary(
            {{"etag", "\"x\""}, {"set-cookie", "a=1, b=2"}, {"location", "http://h:81/"}, {"name", "café"}}));
  }
  EXPECT_EQ(transfer.responseForServerHTTPHeaders(make<NSData>()), "");
  EXPECT_FALSE(transfer.responseForServerHTTPHeaders(nullptr));
  EXPECT_FALSE(transfer.dictionaryForServerHTTPHeaders(nullptr));
}

TEST(ZVCURL, ErrorsCarryAMessageAndTheURL) {
  const ReservedPort closed;
  const auto url = toURL(closed.url("http", "/"));
  const ZVCURL transfer(NSURLRequest::requestWithURL(url), nullptr, nullptr);

  const auto missing = transfer.errorForHTTPStatus(404);
  EXPECT_EQ(missing->localizedDescription(), "The requested resource could not be found by the server.");
  EXPECT_EQUAL_OBJECTS(missing->userInfo()->objectForKey(NSURLErrorKey), url);
  EXPECT_EQ(transfer.errorForHTTPStatus(418)->localizedDescription(), "HTTP error 418 occurred.");
  // An abort by the callback yields no error object, so null from this method does not prove
  // success.
  EXPECT_FALSE(transfer.errorForCURLResult(CURLE_ABORTED_BY_CALLBACK));
  // No transfer has run yet, so there is no detail to give as a reason. The real failure below has
  // one, and it names the port.
  EXPECT_FALSE(transfer.errorForCURLResult(CURLE_COULDNT_CONNECT)->localizedFailureReason());

  Ref<NSError> error;
  EXPECT_FALSE(dav().getURL(url, nullptr, nullptr, &error));
  EXPECT_EQ(summaryOf(error), "ZVCURLErrorDomain 7");
  EXPECT_EQ(error->localizedDescription(), curl_easy_strerror(CURLE_COULDNT_CONNECT));
  EXPECT_THAT(error->localizedFailureReason()->UTF8String(), HasSubstr(std::to_string(closed.number())));
}

TEST(ZVCURL, AnswersBasicAndDigestChallengesAndPrefersTheURLsCredentials) {
  ApacheServer server;
  for (const std::string path : {"/basic/a", "/digest/a"}) {
    SCOPED_TRACE(path);
    server.write(path, "private");
    const auto address = server.url(path);
    EXPECT_EQ(fetched(withLogin(address, serverUser), "other", serverPassword), "private");
    EXPECT_EQ(fetched(address), "private");
    EXPECT_EQ(outcomeOfPropfind(address), "no error");
    EXPECT_EQ(fetched(address, serverUser, "wrong"), "HTTPStatusError 401");
    EXPECT_EQ(fetched(address, serverUser, nullptr), "HTTPStatusError 401");
    // %2D is an escaped hyphen: the login works only if it is decoded, and the wrong password
    // beside it is ignored.
    EXPECT_EQ(fetched(withLogin(address, "reader:open%2Dsesame"), nullptr, "wrong"), "private");
  }
}

TEST(ZVCURL, LeavesOutFieldsAndCookiesThatWouldInjectAHeader) {
  ApacheServer server;
  server.write("/a", "");
  setCookie("a", "1");
  // The bad cookie stands between two good ones, which shows that it is dropped alone: the header
  // reads "a=1; b=2;".
  setCookie("bad", "1\r\nX-Injected: cookie");
  setCookie("b", "2");
  const auto request = requestFor(withScheme("webcal", server.url("/a")));
  request->setValue("kept", "X-Plain");
  // This field and the next two are left out whole, not trimmed: one has a line break in its
  // value, one in its name, and one has a letter outside ASCII.
  request->setValue("1\r\nX-Injected: value", "X-Value");
  request->setValue("name", "X-Name: 1\nX-Injected");
  request->setValue("café", "X-Accent");

  ASSERT_EQ(resultOfFetching(request), CURLE_OK);
  const auto seen = server.requests().at(0);
  EXPECT_EQ(seen.header("Cookie"), "a=1; b=2;");
  EXPECT_EQ(seen.header("X-Plain"), "kept");
  EXPECT_THAT(seen.header("User-Agent"), Optional(HasSubstr("libcurl/")));
  EXPECT_THAT(seen.headers, Each(Key(Not(AnyOf("x-injected", "x-value", "x-name", "x-accent")))));
}

TEST(ZVCURL, CookiesAndCredentialsDoNotFollowARedirectToAnotherHost) {
  ApacheServer server;
  server.write("/basic/a", "private");
  setCookie("session", "1");

  EXPECT_EQ(fetched(server.url("/redirect/302/basic/a")), "private");
  EXPECT_EQ(server.requests().back().header("Cookie"), "session=1;");

  // This redirect ends under another host name. The 401 shows that the login stayed behind, and
  // the last request has no cookie.
  EXPECT_EQ(fetched(server.url("/elsewhere/302/basic/a")), "HTTPStatusError 401");
  EXPECT_EQ(server.requests().back().header("Cookie"), std::nullopt);
  EXPECT_EQ(fetched(server.url("/loop")), "ZVCURLErrorDomain 47");
}

TEST(ZVCURL, SendsNoExpectHeaderToTheWebMailDomainOnly) {
  ApacheServer server;
  // "CALHO" lies inside "localhost" once case is ignored, so that request goes without Expect.
  // "mail" does not occur in the host, and the header stays.
  const std::pair<Ref<NSString>, bool> cases[] = {
      {nullptr, true}, {"", true}, {"mail", true}, {"CALHO", false}};
  for (const auto& [domain, expects] : cases) {
    // The preference changes between requests to one server, so it has to be read for each
    // transfer.
    defaults().setObject(domain, ZVCURLWebMailDomain);
    ASSERT_EQ(outcomeOfPropfind(server.url("/", "localhost")), "no error");
    EXPECT_EQ(server.requests().back().header("Expect").has_value(), expects) << PrintToString(domain);
  }
}

TEST(ZVCURL, GivesUpOnAStalledServerAfterTheRequestsTimeout) {
  // The server falls silent after the status line, so a limit on connecting alone would not end
  // this transfer.
  ScriptedServer server({Reply::stallAfter("HTTP/1.1 200 OK\r\n")});
  EXPECT_EQ(resultOfFetching(NSURLRequest::requestWithURL(toURL(server.url()), 1.7)),
            CURLE_OPERATION_TIMEDOUT);
}

TEST(ZVCURL, UsesTheProxyOfTheSchemeAndSOCKSForEverything) {
  ApacheServer web;
  SSHServer ssh;
  HTTPProxy proxy;
  SOCKSProxy socks;
  web.write("/a", "web");
  ssh.write("/a", "ssh");
  const ScopedVariable http("http_proxy", proxy.url().c_str());
  // libcurl takes "*" as an exemption for every host, yet the web request is expected at the
  // proxy, so this variable must not count.
  const ScopedVariable exceptions("no_proxy", "*");

  EXPECT_EQ(fetched(web.url("/a")), "web");
  EXPECT_EQ(fetched(ssh.sftpURL("/a")), "ssh");
  EXPECT_THAT(proxy.requests(), ElementsAre(StartsWith("GET " + web.url("/a"))));

  // http_proxy is still set here, but the SOCKS server now takes both schemes, and the HTTP
  // proxy's count stays at 1.
  const ScopedVariable all("all_proxy", socks.url().c_str());
  EXPECT_EQ(fetched(web.url("/a")), "web");
  EXPECT_EQ(fetched(ssh.sftpURL("/a")), "ssh");
  EXPECT_THAT(socks.destinations(),
              ElementsAre(EndsWith(std::to_string(web.port())), EndsWith(std::to_string(ssh.port()))));
  EXPECT_THAT(proxy.requests(), SizeIs(1));
}

TEST(ZVCURL, FTPIsPassiveUnlessThePreferenceSaysOtherwise) {
  FTPServer server;
  server.write("/a", "text");
  EXPECT_EQ(fetched(server.url("/a")), "text");
  EXPECT_THAT(server.commands(), AllOf(Contains("EPSV"), Not(Contains(StartsWith("EPRT")))));

  defaults().setBool(false, ProxySettingsFTPPassive);
  EXPECT_EQ(fetched(server.url("/a")), "text");
  EXPECT_THAT(server.commands(), Contains(StartsWith("EPRT")));
}

TEST(ZVCURL, ALineBreakInTheCredentialsRunsNoCommand) {
  FTPServer server;
  server.write("/a", "text");
  // The line break comes raw in an argument first and then percent-encoded in the URL, where it
  // appears only after decoding. The outcomes are ignored, as the server's command log decides.
  fetched(server.url("/a"), serverUser, "open-sesame\r\nDELE a");
  fetched(withLogin(server.url("/a"), "reader:open-sesame%0D%0ADELE%20a"));
  EXPECT_THAT(server.commands(), Not(Contains(StartsWith("DELE"))));
}

TEST(ZVCURL, VerboseLogShowsHeadersButNoSecrets) {
  ApacheServer web({.configuration = "Header always set Set-Cookie fresh=crumb"});
  FTPServer ftp;
  web.write("/basic/a", "first\nsecond");
  ftp.write("/a", "");
  setCookie("session", "crumb");
  const CapturedLog log;
  ASSERT_EQ(fetched(web.url("/basic/a")), "first\nsecond");
  EXPECT_THAT(log.entries(), IsEmpty());

  defaults().setBool(true, ZVCURLVerboseMode);
  fetched(withLogin(web.url("/basic/a"), "reader:open-sesame"));
  fetched(ftp.url("/a"));
  EXPECT_THAT(log.entries(),
              IsSupersetOf({"Header Sent:  GET /basic/a HTTP/1.1\r", "Header Rec'd: HTTP/1.1 200 OK\r\n",
                            "Header Sent:  Authorization: <hidden>", "Header Sent:  Cookie: <hidden>",
                            "Header Rec'd: Set-Cookie: <hidden>", "Header Sent:  PASS <hidden>"}));
  EXPECT_TRUE(log.contains("Info:         Connected to"));
  for (const char* unwanted : {serverPassword, "crumb", "Data In:"}) {
    EXPECT_FALSE(log.contains(unwanted)) << unwanted;
  }

  defaults().setBool(true, ZVCURLVerboseModeLogData);
  fetched(web.url("/basic/a"));
  EXPECT_THAT(log.entries(), IsSupersetOf({"Data In:      first", "Data In:      second"}));
  EXPECT_EQ(web.requests().back().header("Accept-Encoding"), std::nullopt);
}

TEST(ZVCURL, AHostWithoutARouteIsLoggedAndNotTried) {
  // The kernel routes nothing to a link-local address that names no interface.
  const CapturedLog log;
  EXPECT_EQ(fetched("http://[fe80::1]/"), "ZVCURLErrorDomain 6");
  EXPECT_THAT(log.entries(),
              ElementsAre("Info:         SCNetworkReachabilityGetFlags() result for host fe80::1: 0"));
  // Neither of these names a host, and both end with the same code as a host without a route.
  EXPECT_EQ(fetched("file:///etc/hostname"), "ZVCURLErrorDomain 6");
  EXPECT_EQ(fetched("not a URL"), "ZVCURLErrorDomain 6");
}

/// A host may cancel a thread that runs a transfer; the log's write is a cancellation point.
std::string logWithACancellationPending() {
  std::thread([] {
    // The thread cancels itself, but with deferred cancellation, the default, this only marks it.
    // The request takes effect at the next cancellation point, inside the callback.
    pthread_cancel(pthread_self());
    std::string text = "Connected";
    ZVCURLDebugCallback(nullptr, CURLINFO_TEXT, text.data(), text.size(), nullptr);
  }).join();
  return {};
}

TEST(ZVCURLDeathTest, ACancellationInTheVerboseLogEndsOnlyItsThread) {
  EXPECT_ONLY_THE_THREAD_ENDS(logWithACancellationPending());
}

/// A handle that has run a transfer holds descriptors of its own, which its freeing closes.
std::string freeingATransferWithACancellationPending() {
  const ReservedPort closed;
  return endingAtTheNextCancellationPointAfter([&] {
    auto runner =
        make<ZVDAVRunner>(requestFor(closed.url("http", "/")), nullptr, nullptr, ZVDAVOperation::fetch);
    runner->prepareCURL();
    runner->performCURL();
    // The closure's copy outlives the local variable, so setting it to null is the step that lets
    // go of the runner and its handle.
    return [runner]() mutable { runner = nullptr; };
  });
}

TEST(ZVCURLDeathTest, FreeingATransferWithACancellationPendingEndsItsThreadAfterwards) {
  EXPECT_ONLY_THE_THREAD_ENDS(freeingATransferWithACancellationPending());
}

}  // namespace
}  // namespace zv
