/*
 * Loads URLs from local servers, files and a made-up scheme, and compares what the delegate was
 * told. RecordedLoad plays the delegate: it strings together the names of the calls and keeps the
 * body, response and error. EndlessProtocol supplies a load that ends only when stopped, which
 * brings out how the connection handles back pressure, cancelling, exceptions and a thread that
 * goes away. Its counters are static and shared by the tests of the fixture, so each of them waits
 * until no protocol is left.
 */
#include <atomic>

#include "Tests/Support/RecordedLoad.h"
#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Servers/FTPServer.h"
#include "Tests/Support/Servers/Proxies.h"
#include "Tests/Support/Servers/ScriptedServer.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/URLLoading/NSHTTPCookieStorage.h"
#include "ZVFoundation/Platform/URLLoading/NSURLProtocol.h"

namespace zv {
namespace {

using test::RecordedLoad;
using test::Reply;
using test::withLogin;

std::string failure(NSURLErrorCode code) { return "NSURLErrorDomain " + std::to_string(code); }

TEST(NSURLConnection, LoadsItsOwnSchemes) {
  const std::string content = test::countingText(5'000'000);
  const test::CertificateAuthority authority;
  const test::ScopedVariable roots("SSL_CERT_FILE", authority.rootPath().c_str());
  const test::ApacheServer http;
  const test::ApacheServer https({.certificate = authority.issue()});
  const test::FTPServer ftp;
  http.write("/digest/a", content);
  https.write("/a", content);
  ftp.write("/a b", content);

  // The upper-case scheme has to be accepted, and %20 has to find the file "a b". The last URL
  // reads the FTP server's file straight from the disk.
  for (const auto& url : {withLogin(http.url("/digest/a")), test::withScheme("HTTPS", https.url("/a")),
                          withLogin(ftp.url("/a%20b")), "file://" + ftp.localPath("/a%20b")}) {
    SCOPED_TRACE(url);
    const auto load = RecordedLoad::of(url);
    ASSERT_EQ(load->calls, "response data finish") << load->failure();
    // Compared outside the macro's operands, so a mismatch does not print two texts of 5 MB.
    EXPECT_TRUE(load->body == content);
    EXPECT_EQ(load->response->expectedContentLength(), std::ssize(content));
  }
}

TEST(NSURLConnection, DescribesTheLastResponseWhateverItsStatus) {
  const test::ScriptedServer server({
      Reply::withStatus(302, "moved", {"Location: /there"}),
      Reply::withStatus(404, "", {"Content-Type: Text/HTML ; a=b; charset=\"UTF-8\""}),
  });
  const auto load = RecordedLoad::of(server.url());
  // Has no "data": the body "moved" of the redirect must not reach the delegate, and the 404 has
  // none. A 404 is a response like any other and not a failure.
  EXPECT_EQ(load->calls, "response finish");
  const auto response = cast<NSHTTPURLResponse>(load->response);
  EXPECT_EQ(response->statusCode(), 404);
  EXPECT_EQ(response->URL()->absoluteString(), server.url("/there"));
  // The type is lower-cased and cut before the blank and the semicolon; the charset loses its
  // quotes and is found behind another parameter.
  EXPECT_EQ(response->MIMEType(), "text/html");
  EXPECT_EQ(response->textEncodingName(), "utf-8");
}

TEST(NSURLConnection, SendsFieldsAndKeepsCookiesToTheirHost) {
  const test::ApacheServer server;
  NSHTTPCookieStorage::sharedHTTPCookieStorage().setCookie(
      NSHTTPCookie::cookieWithProperties({.name = "a", .value = "1", .domain = test::loopbackHost}));
  const auto request =
      NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url("/elsewhere/307/a")));
  request->setValue("text/calendar", "Accept");
  // Sent as it stands, the line break would start a header field of its own.
  request->setValue("x\r\nX-Injected: 1", "X-Hostile");
  RecordedLoad::of(request);

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0].header("Accept"), "text/calendar");
  EXPECT_EQ(seen[0].header("X-Injected"), std::nullopt);
  EXPECT_EQ(seen[0].header("Cookie"), "a=1");
  // The redirect leads to another host, which must not be sent the cookie of the first.
  EXPECT_EQ(seen[1].header("Cookie"), std::nullopt);
}

TEST(NSURLConnection, GoesThroughTheUsersProxy) {
  const test::ScriptedServer server({Reply::withStatus(200, "hello")});
  const test::HTTPProxy proxy;
  const test::ScopedVariable variable("http_proxy", proxy.url().c_str());
  EXPECT_EQ(RecordedLoad::of(server.url())->body, "hello");
  // The request line carries the whole URL, the form a client uses towards a proxy.
  EXPECT_EQ(proxy.requests(), std::vector{"GET " + server.url() + " HTTP/1.1"});
}

TEST(NSURLConnection, DoesNotTakeAProxysErrorPageForAnFTPFile) {
  // The proxy answers an FTP request over HTTP, so its error page has a body that could pass for
  // the content of the file.
  const test::ScriptedServer proxy({Reply::withStatus(404, "No such file")});
  const test::ScopedVariable variable("ftp_proxy", proxy.url().c_str());
  EXPECT_EQ(RecordedLoad::of("ftp://127.0.0.1/a")->calls, "failure");
}

TEST(NSURLConnection, ReportsFailures) {
  const test::ScratchFolder folder;
  const test::ReservedPort closed;
  const test::ApacheServer http;
  const test::ApacheServer untrusted({.certificate = test::selfSignedCertificate()});
  // Promises 9 bytes and delivers 3, so the end of the connection is a loss and not the end of the
  // body.
  const test::ScriptedServer cut({Reply::cutAfter("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc")});
  // A server must not be able to steer a load to a local file by a redirect.
  const test::ScriptedServer toFile(
      {Reply::withStatus(302, "", {"Location: file://" + folder.write("secret")})});
  const std::pair<std::string, NSURLErrorCode> cases[] = {
      {"not a URL", NSURLErrorBadURL},
      {"relative/path", NSURLErrorUnsupportedURL},
      {closed.url("gopher", "/"), NSURLErrorUnsupportedURL},
      {closed.url("http", "/"), NSURLErrorCannotConnectToHost},
      {http.url("/loop"), NSURLErrorHTTPTooManyRedirects},
      {untrusted.url(), NSURLErrorServerCertificateUntrusted},
      {cut.url(), NSURLErrorNetworkConnectionLost},
      {toFile.url(), NSURLErrorUnsupportedURL},
      {"file://" + folder / "missing", NSURLErrorFileDoesNotExist},
      {"file://" + folder.path(), NSURLErrorFileIsDirectory},
  };
  for (const auto& [url, code] : cases) EXPECT_EQ(RecordedLoad::of(url)->failure(), failure(code)) << url;
  // A null request is a caller's mistake, so it raises at once instead of reaching a delegate.
  EXPECT_RAISES(NSURLConnection::connectionWithRequest(nullptr, nullptr), NSInvalidArgumentException);
}

TEST(NSURLConnection, TimesOutWhenTheServerFallsSilent) {
  // Without a Content-Length the body lasts until the connection closes, so the silence after
  // "abc" can end only by the timeout of half a second.
  const test::ScriptedServer server({Reply::stallAfter("HTTP/1.1 200 OK\r\n\r\nabc")});
  const auto load = RecordedLoad::of(NSURLRequest::requestWithURL(NSURL::URLWithString(server.url()), 0.5));
  EXPECT_EQ(load->failure(), failure(NSURLErrorTimedOut));
}

/// Serves "endless:" without end, and raises for "endless:raise".
class EndlessProtocol : public NSURLProtocol {
 public:
  static constexpr size_t kChunkSize = 1 << 16;
  // Atomic because loading goes on while the test's thread reads the counters.
  static inline std::atomic<size_t> bytesSent;
  static inline std::atomic<int> liveCount;

  EndlessProtocol(const Ref<NSURLRequest>& request, std::nullptr_t, const Ref<NSURLProtocolClient>& client)
      : NSURLProtocol(request, nullptr, client) {
    ++liveCount;
  }
  ~EndlessProtocol() override { --liveCount; }

  static bool canInitWithRequest(const Ref<NSURLRequest>& request) {
    return request->URL()->scheme() == "endless";
  }

  // Keeps its thread until stopLoading is called from elsewhere, which is why the flag is atomic.
  // The paths "raise" and "throw" leave by an exception before any data is sent.
  void startLoading() override {
    NSAssert(request()->URL()->path() != "raise", "Out of order");
    if (request()->URL()->path() == "throw") throw 7;
    const auto chunk = NSData::dataWithBytes(std::string(kChunkSize, 'x'));
    while (!_isStopped) {
      // Counted before the chunk is handed over, so the count is never behind what the delegate
      // has received.
      bytesSent += kChunkSize;
      client()->URLProtocolDidLoadData(this, chunk);
    }
    // Also reached after a cancel, when the message must no longer get to the delegate.
    client()->URLProtocolDidFinishLoading(this);
  }

  void stopLoading() override { _isStopped = true; }

 private:
  std::atomic<bool> _isStopped = false;
};

class EndlessLoad : public testing::Test {
 protected:
  EndlessLoad() { NSURLProtocol::registerClass<EndlessProtocol>(); }

  void TearDown() override {
    // A protocol left over from one test would go on changing the counters during the next.
    EXPECT_TRUE(test::runUntil([] { return EndlessProtocol::liveCount == 0; }));
  }
};

TEST_F(EndlessLoad, WaitsForItsDelegateAndEndsSilentlyWhenCancelled) {
  // 500 chunks of 65536 bytes are 32,768,000 bytes, well above the lead of 10,485,760 bytes
  // allowed below. A protocol that did not wait for its delegate could therefore exceed that
  // limit.
  constexpr size_t kWanted = 500 * EndlessProtocol::kChunkSize;
  EndlessProtocol::bytesSent = 0;
  auto load = RecordedLoad::start("endless:");
  size_t largestLead = 0;
  load->afterData = [&] {
    largestLead = std::max(largestLead, EndlessProtocol::bytesSent - load->body.size());
    if (load->body.size() == kWanted) load->connection->cancel();
  };
  ASSERT_TRUE(test::runUntil([] { return EndlessProtocol::liveCount == 0; }));
  // Gives a message that was already under way the chance to arrive, so that it would show in the
  // calls.
  test::runPendingCalls();
  EXPECT_EQ(load->calls, "data");
  EXPECT_EQ(load->body.size(), kWanted);
  EXPECT_LT(largestLead, size_t{10} << 20);

  // Drops the test's last reference; the delegate must go with it, so the cancelled connection may
  // not hold on to it.
  const Weak<RecordedLoad> delegate = std::exchange(load, nullptr);
  EXPECT_EQ(delegate.lock(), nullptr);
}

TEST_F(EndlessLoad, GoesOnAfterItsDelegateHasRaised) {
  const auto load = RecordedLoad::start("endless:");
  load->afterData = [] { NSException::raise(NSGenericException, "Not now"); };
  // The condition never holds, so only an exception ends a round. The second one shows that data
  // still arrives after the first.
  for (int round = 0; round < 2; ++round) {
    EXPECT_RAISES(std::ignore = test::runUntil([] { return false; }), NSGenericException);
  }
  // Without this the load would never end, and TearDown would wait in vain.
  load->connection->cancel();
}

TEST_F(EndlessLoad, FailsWhenItsProtocolRaises) {
  EXPECT_EQ(RecordedLoad::of("endless:raise")->error->localizedDescription(), "Out of order");
  EXPECT_EQ(RecordedLoad::of("endless:throw")->error->localizedDescription(), "An exception of type int");
}

TEST_F(EndlessLoad, EndsWhenItsThreadHasGone) {
  Ref<RecordedLoad> load;
  // The thread ends without turning its run loop, so nothing can be delivered; the protocol has to
  // be stopped all the same.
  std::thread([&] { load = RecordedLoad::start("endless:"); }).join();
  ASSERT_TRUE(test::runUntil([] { return EndlessProtocol::liveCount == 0; }));
  EXPECT_EQ(load->calls, "");
}

}  // namespace
}  // namespace zv
