/*
 * Loads URLs of the schemes that libcurl serves for the URL loading system and checks which calls
 * a client gets, in which order, and with which error. The tests use local servers and take two
 * ways. RecordedLoad runs a whole connection, while Client is handed directly to a ZVURLProtocol,
 * whose startLoading returns only when the load is over, so its calls can be read right after. The
 * rest deal with loads that end early: a stop, an exception in the client, a cancelled thread, or
 * a client that ends its own thread.
 */
#include <filesystem>
#include <thread>

#include "Tests/Support/CancelledLookUps.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/ProcessThreads.h"
#include "Tests/Support/RecordedLoad.h"
#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Servers/FTPServer.h"
#include "Tests/Support/Servers/LDAPServer.h"
#include "Tests/Support/Servers/SSHServer.h"
#include "Tests/Support/Servers/ScriptedServer.h"
#include "Tests/Support/Servers/TFTPServer.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/ThreadEndings.h"
#include "Tests/Support/Transfers.h"
#include "ZVFoundation/Source/Network/ZVURLProtocol.h"

namespace zv {
namespace {

using test::RecordedLoad;
using test::Reply;
using test::requestFor;
using test::withLogin;

std::string webcal(const std::string& httpURL) { return test::withScheme("webcal", httpURL); }
// Builds the text that a recorded failure is compared with: the error's domain, then libcurl's
// number.
std::string failure(CURLcode code) { return "ZVCURLErrorDomain " + std::to_string(code); }

/// Loads a file from `server`, then stops in the middle of a far longer one.
void expectLoadsAndStops(const test::FileServer& server, const std::string& folderURL) {
  const std::string content = test::countingText(300'000);
  server.write("/small", content);
  const auto load = RecordedLoad::of(folderURL + "small");
  ASSERT_EQ(load->calls, "response data finish") << load->failure();
  EXPECT_TRUE(load->body == content);

  server.write("/huge", "");
  // Gives the file a length of 64 GiB without writing it, so the load cannot finish before it is
  // cancelled. The 64-bit type keeps the shift from overflowing an int.
  std::filesystem::resize_file(server.localPath("/huge"), std::uintmax_t{64} << 30);
  const auto stopped = RecordedLoad::start(folderURL + "huge");
  std::ptrdiff_t threadsWhileLoading = 0;
  stopped->afterData = [&] {
    // Takes the thread count while the load is running. The old value is 0 only on the first call,
    // so data that arrives after the cancel fails here.
    EXPECT_EQ(std::exchange(threadsWhileLoading, test::threadsOfProcess()), 0) << "Data came after the stop";
    stopped->connection->cancel();
  };
  // Fewer threads than during the load means that the loading thread has ended, although most of
  // the file was still to come.
  EXPECT_TRUE(test::runUntil([&] { return test::threadsOfProcess() < threadsWhileLoading; }, 30));
  // Runs what the thread may have left for this one, so that a late "finish" or "failure" would
  // show in the calls.
  test::runPendingCalls();
  EXPECT_EQ(stopped->calls, "response data") << stopped->failure();
}

TEST(ZVURLProtocol, LoadsAndStopsWebcal) {
  const test::ApacheServer server;
  expectLoadsAndStops(server, webcal(server.url()));
}

TEST(ZVURLProtocol, LoadsAndStopsSFTP) {
  const test::SSHServer server;
  // The URL carries no login here, so the server turns it down; the loads below add one.
  EXPECT_EQ(RecordedLoad::of(server.sftpURL("/small"))->failure(), failure(CURLE_LOGIN_DENIED));
  expectLoadsAndStops(server, withLogin(server.sftpURL()));
}

TEST(ZVURLProtocol, LoadsAndStopsSCP) {
  const test::SSHServer server;
  expectLoadsAndStops(server, withLogin(server.scpURL()));
}

TEST(ZVURLProtocol, LoadsAndStopsFTPS) {
  const test::CertificateAuthority authority;
  // Makes the test's own root certificate trusted for as long as this variable lives.
  const test::ScopedVariable roots("SSL_CERT_FILE", authority.rootPath().c_str());
  const test::FTPServer server(authority.issue());
  expectLoadsAndStops(server, withLogin(server.url()));
}

TEST(ZVURLProtocol, LoadsAndStopsTFTP) {
  const test::TFTPServer server;
  expectLoadsAndStops(server, server.url());
}

TEST(ZVURLProtocol, LoadsLDAP) {
  const test::LDAPServer server;
  // Asks for one attribute of the base entry alone, which keeps the expected text short.
  const auto load = RecordedLoad::of(server.url("/o=Example?description?base"));
  EXPECT_EQ(load->calls, "response data finish") << load->failure();
  EXPECT_TRUE(load->body.starts_with("DN: o=Example\n\tdescription: An address book\n")) << load->body;
}

TEST(ZVURLProtocol, TakesItsSixSchemesInLowerCaseOnly) {
  // "ldaps" is not among the schemes, capitals are refused even for webcal, and the last two
  // strings name no scheme at all. Such requests still come back unchanged as their own canonical
  // form.
  for (const char* url :
       {"http://h/", "https://h/", "ftp://h/", "WEBCAL://h/", "ldaps://h/", "path", "no URL"}) {
    const Ref<NSURLRequest> request = requestFor(url);
    EXPECT_FALSE(ZVURLProtocol::canInitWithRequest(request)) << url;
    EXPECT_EQ(ZVURLProtocol::canonicalRequestForRequest(request), request);
  }
}

TEST(ZVURLProtocol, FetchesWebcalAsHTTPAndIgnoresWhatTheServerDeclares) {
  const test::ScriptedServer server(
      {Reply::withStatus(200, "BEGIN", {"Content-Type: text/calendar; charset=utf-8"})});
  const auto request = requestFor(webcal(server.url("/a.ics?b=c")));
  request->setValue("text/calendar", "Accept");
  const auto response = RecordedLoad::of(request)->response;

  EXPECT_EQ(server.requests().at(0).header("Accept"), "text/calendar");
  // The response names the http URL that was really fetched, with path and query intact.
  EXPECT_EQ(response->URL()->absoluteString(), server.url("/a.ics?b=c"));
  // The reply declared text/calendar and utf-8, but the client gets a general type, an unknown
  // length (-1) and no encoding.
  EXPECT_EQ(response->MIMEType(), "application/octet-stream");
  EXPECT_EQ(response->expectedContentLength(), -1);
  EXPECT_EQ(response->textEncodingName(), nullptr);
}

TEST(ZVURLProtocol, AnEmptyBodyHasNoResponse) {
  const test::ScriptedServer server({Reply::withStatus(200)});
  // The response is announced together with the first data, so without a body only the end is
  // reported.
  EXPECT_EQ(RecordedLoad::of(webcal(server.url()))->calls, "finish");
}

TEST(ZVURLProtocol, ReportsLibcurlsResult) {
  // This reply has a body, yet the client must hear the failure alone, with neither response nor
  // data before it.
  const test::ScriptedServer missing({Reply::withStatus(404, "No such calendar")});
  const test::FTPServer untrusted(test::selfSignedCertificate());
  const test::ReservedPort closed;
  const std::pair<std::string, CURLcode> cases[] = {
      {webcal(missing.url()), CURLE_HTTP_RETURNED_ERROR},
      {withLogin(untrusted.url("/a")), CURLE_PEER_FAILED_VERIFICATION},
      {closed.url("ldap", "/"), CURLE_COULDNT_CONNECT},
  };
  for (const auto& [url, code] : cases) {
    const auto load = RecordedLoad::of(url);
    EXPECT_EQ(load->calls, "failure") << url;
    EXPECT_EQ(load->failure(), failure(code)) << url;
  }
}

/// Counts its calls, and runs `afterData` for each chunk.
struct Client : NSObject, NSURLProtocolClient {
  void URLProtocolDidReceiveResponse(const Ref<NSURLProtocol>&, const Ref<NSURLResponse>&,
                                     NSURLCacheStoragePolicy policy) override {
    // The policy's number is part of the text, so "response0" in the tests checks the cache policy
    // as well.
    calls += "response" + std::to_string(policy);
  }
  void URLProtocolDidLoadData(const Ref<NSURLProtocol>& protocol, const Ref<NSData>&) override {
    calls += " data";
    // The call is noted before the callback runs, so it stays on record when the callback raises
    // or ends the thread.
    afterData(protocol);
  }
  void URLProtocolDidFinishLoading(const Ref<NSURLProtocol>&) override { calls += " finish"; }
  void URLProtocolDidFailWithError(const Ref<NSURLProtocol>&, const Ref<NSError>& error) override {
    calls += " failure" + std::to_string(error->code());
  }

  std::string calls;
  // Does nothing by default, so that a test can leave it unset.
  std::function<void(const Ref<NSURLProtocol>&)> afterData = [](const auto&) {};
};

TEST(ZVURLProtocol, IsSilentOnceStopped) {
  // Sends three bytes and then stalls with no end in sight, so only the stop can make startLoading
  // return.
  const test::ScriptedServer stalling({Reply::stallAfter("HTTP/1.1 200 OK\r\n\r\nabc")});
  const test::LDAPServer ldap;  // An entry comes in many pieces, without a progress report between them.
  for (const auto& url : {webcal(stalling.url()), ldap.url("/o=Example")}) {
    const auto client = make<Client>();
    // Stops from another thread and waits for it inside the callback. The stop must therefore not
    // wait for the load, and after it neither data, finish nor failure may follow.
    client->afterData = [](const auto& protocol) { std::thread([&] { protocol->stopLoading(); }).join(); };
    make<ZVURLProtocol>(requestFor(url), nullptr, client)->startLoading();
    EXPECT_EQ(client->calls, "response0 data") << url;
  }
}

TEST(ZVURLProtocol, AClientsExceptionFailsTheTransfer) {
  const test::ScriptedServer server({Reply::withStatus(200, "abc")});
  const auto client = make<Client>();
  // The exception must not pass through libcurl's C code. It ends the transfer as a write error
  // instead, which the client hears as "failure23".
  client->afterData = [](const auto&) { NSException::raise(NSGenericException, "Not now"); };
  make<ZVURLProtocol>(requestFor(webcal(server.url())), nullptr, client)->startLoading();
  EXPECT_EQ(client->calls, "response0 data failure" + std::to_string(CURLE_WRITE_ERROR));
}

/// What the client hears of a load on this thread.
std::string callsOfLoad(const std::string& url) {
  const auto client = make<Client>();
  make<ZVURLProtocol>(requestFor(url), nullptr, client)->startLoading();
  return client->calls;
}

TEST(ZVURLProtocol, AThreadCancelledWhileItsHostIsLookedUpEndsAtOnce) {
  if (!test::enterNetworkNamespace()) return;
  // An unanswered look-up would take two tries of five seconds each, far longer than a cancelled
  // thread may need.
  test::setResolverOptions("timeout:5 attempts:2");
  test::SilentNameServer nameServer;
  const test::ScriptedServer server({Reply::withStatus(200, "abc")});
  // Only the machine's own name is in the hosts table, so "unanswered" has to go to the silent
  // name server.
  test::setHosts(test::machineNameLine());
  const auto loaded = [&] { return callsOfLoad(webcal(server.url())); };
  // Shows that an ordinary load works in this network before any thread is cancelled; the same
  // load is passed on below to be run again.
  ASSERT_EQ(loaded(), "response0 data finish");

  const auto unanswered = "webcal://unanswered:" + std::to_string(server.port()) + "/";
  EXPECT_EQ(test::afterCancellationDuringALookUp(
                nameServer, [&] { callsOfLoad(unanswered); }, loaded, "response0 data finish",
                [&] { return server.connectionCount(); }),
            "");
}

/// The thread of the transfer ends, and the rest of the process goes on.
std::string loadForClientThatEnds(void (*end)()) {
  const test::ScriptedServer server({Reply::withStatus(200, "abc")});
  const auto client = make<Client>();
  // Runs within the load, on the thread that called startLoading.
  client->afterData = [end](const auto&) { end(); };
  // The load gets a thread of its own to lose. The client is held outside it, so its calls can
  // still be read after the join.
  std::thread([&] {
    make<ZVURLProtocol>(requestFor(webcal(server.url())), nullptr, client)->startLoading();
  }).join();
  return client->calls == "response0 data" ? "" : "The client heard: " + client->calls;
}

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(ZVURLProtocolDeathTest, AClientThatEndsItsThreadEndsOnlyThatThread) {
  for (const auto& ending : test::kThreadEndings) {
    SCOPED_TRACE(ending.name);
    EXPECT_ONLY_THE_THREAD_ENDS(loadForClientThatEnds(ending.end));
  }
}

}  // namespace
}  // namespace zv
