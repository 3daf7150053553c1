/*
 * Checks the shared manager behind dav(): the requests it sends, what it makes of replies, and how
 * it lends connections to callers. Scripted servers give prepared replies, connection counts on
 * the server show whether a runner was used again, and a movable clock brings the idle timers
 * forward. Later tests end a thread in the middle of a fetch and require that the pool goes on
 * serving and keeps no further descriptor or thread. The last ones cover the propfind operation
 * and the reading of multistatus documents.
 */
#include <gmock/gmock.h>
#include <pthread.h>

#include <filesystem>
#include <future>
#include <latch>
#include <semaphore>
#include <thread>

#include "Tests/Support/CancelledLookUps.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/ProcessThreads.h"
#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Servers/RadicaleServer.h"
#include "Tests/Support/Servers/ScriptedServer.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/ThreadEndings.h"
#include "Tests/Support/Transfers.h"
#include "ZVFoundation/Source/Network/NSXMLDocument+ZVExtensions.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"
#include "ZVFoundation/Source/Network/ZVDAVManager.h"
#include "ZVFoundation/Source/Network/ZVDAVPropfindOperation.h"

namespace zv {
namespace {

using namespace test;
using namespace testing;

// The name goes into the XML unescaped, so it must hold no markup characters such as < or &. The
// root alone tells a mkcol from a propertyupdate.
std::string nameRequest(const std::string& root, const std::string& name) {
  return "<" + root + R"( xmlns="DAV:"><set><prop><displayname>)" + name + "</displayname></prop></set></" +
         root + ">";
}

std::string multistatus(const std::string& responses) {
  return R"(<multistatus xmlns="DAV:">)" + responses + "</multistatus>";
}

// A failed listing gives one string, the error's summary. Where the manager returns null and sets
// no error, that string is "no error", which the FTP test relies on.
std::vector<std::string> listing(const std::string& address) {
  Ref<NSError> error;
  const auto members = dav().contentsOfDirectoryAtURL(toURL(address), serverUser, serverPassword, &error);
  if (!members) return {summaryOf(error)};
  std::vector<std::string> addresses;
  for (const auto& member : members) addresses.push_back(cast<NSURL>(member)->absoluteString()->UTF8String());
  return addresses;
}

void letTimePass(MovableClock& clock, NSTimeInterval seconds) {
  clock.advance(seconds);
  runPendingCalls();
}

TEST(ZVDAVManager, KeepsCollectionsAndTheirPropertiesOnACalDAVServer) {
  RadicaleServer server;
  const auto calendar = toURL(server.homeURL("work"));
  const auto second = toURL(server.homeURL("at%20home"));
  const char* asCalendar = R"(<mkcol xmlns="DAV:"><set><prop><resourcetype>
      <collection/><calendar xmlns="urn:ietf:params:xml:ns:caldav"/></resourcetype></prop></set></mkcol>)";
  // An old error is put in beforehand, so the check below shows that a success clears it.
  Ref<NSError> error = NSError::errorWithDomain("Stale", 1);

  ASSERT_TRUE(dav().makeCalendarAtURL(calendar, R"(<mkcalendar xmlns="urn:ietf:params:xml:ns:caldav"/>)",
                                      serverUser, serverPassword, nullptr, &error));
  EXPECT_FALSE(error);
  EXPECT_TRUE(dav().createDirectoryAtURL(second, asCalendar, serverUser, serverPassword, nullptr, &error));
  EXPECT_TRUE(
      dav().setPropertiesAtURL(calendar, nameRequest("propertyupdate", "Büro"), serverUser, serverPassword));
  EXPECT_THAT(listing(server.homeURL()),
              UnorderedElementsAre(server.homeURL("work/"), server.homeURL("at%20home/")));

  const auto operation = make<ZVDAVPropfindOperation>(
      calendar, R"(<propfind xmlns="DAV:"><prop><displayname/></prop></propfind>)", ZVDAVDepthZero,
      serverUser, serverPassword);
  NSOperationQueue().addOperation(operation);
  operation->waitUntilFinished();
  EXPECT_FALSE(operation->error());
  const auto properties =
      DAVPropertyElementsKeyedByHREF(operation->response())->objectForKey<NSArray>("/reader/work/");
  EXPECT_EQ(properties->objectAtIndex<NSXMLElement>(0)->stringValue(), "Büro");

  EXPECT_TRUE(dav().deleteFileAtURL(calendar, serverUser, serverPassword));
  // The finished operation is run again by hand, now that the calendar is gone. Its first response
  // must not survive beside the new error.
  operation->main();
  EXPECT_FALSE(operation->response());
  EXPECT_EQ(summaryOf(operation->error()), "HTTPStatusError 404");
}

TEST(ZVDAVManager, SendsTheDepthAndTheContentType) {
  ApacheServer server;
  // 2 stands for an infinite depth; 3 and -1 lie outside the range and send no header. A report
  // may go out that way, but a propfind without a depth raises an exception.
  const std::pair<int, std::optional<std::string>> cases[] = {
      {0, "0"}, {1, "1"}, {2, "infinity"}, {3, {}}, {-1, {}}};
  for (const auto& [depth, header] : cases) {
    dav().reportAtURL(toURL(server.url()), allPropertiesRequest, depth, nullptr, nullptr);
    const auto seen = server.requests().back();
    EXPECT_EQ(seen.method, "REPORT");
    EXPECT_EQ(seen.header("Depth"), header);
    EXPECT_EQ(seen.header("Content-Type"), R"(application/xml; charset="utf-8")");
  }
  EXPECT_RAISES(
      dav().propertiesAtURL(toURL(server.url()), allPropertiesRequest, ZVDAVDepthNone, nullptr, nullptr),
      NSInternalInconsistencyException);
}

TEST(ZVDAVManager, MakesACollectionWithPropertiesOnlyWhereTheParentAnnouncesIt) {
  ApacheServer server;
  server.makeFolder("/basic/a b#");
  const auto url = toURL(server.url("/basic/a%20b%23/new"));
  Ref<NSString> entityTag = "untouched";
  Ref<NSError> error;

  EXPECT_FALSE(dav().createDirectoryAtURL(url, nameRequest("mkcol", "New"), serverUser, serverPassword,
                                          &entityTag, &error));
  EXPECT_EQ(summaryOf(error), "ZVDAVManagerErrorDomain 5689");
  EXPECT_EQUAL_OBJECTS(error->userInfo()->objectForKey(NSURLErrorKey), url);
  // The server does not announce the extended request, so the manager stops after OPTIONS and the
  // folder is not made. Without a body, as below, the call succeeds on the same server.
  EXPECT_THAT(server.requests(), Each(AllOf(Field(&HTTPRequest::method, "OPTIONS"),
                                            Field(&HTTPRequest::target, StartsWith("/basic/a%20b%23")))));

  EXPECT_TRUE(dav().createDirectoryAtURL(url, nullptr, serverUser, serverPassword, &entityTag, &error));
  EXPECT_TRUE(server.has("/basic/a b#/new"));
  EXPECT_EQ(entityTag, "untouched");
}

TEST(ZVDAVManager, GivesTheEntityTagOfASuccessOnly) {
  // The replies answer, in order, OPTIONS on the parent, the MKCOL and the property change. The
  // capitals in Extended-MKCOL must not matter.
  ScriptedServer server({Reply::withStatus(200, "", {"DAV: 1, 2, Extended-MKCOL"}),
                         Reply::withStatus(201, "", {"ETag: \"7\""}),
                         Reply::withStatus(423, "", {"ETag: \"8\""})});
  const auto url = toURL(server.url("/home/new?a=1"));
  const auto body = nameRequest("mkcol", "New");
  Ref<NSString> entityTag;
  Ref<NSError> error;

  EXPECT_TRUE(dav().createDirectoryAtURL(url, body, nullptr, nullptr, &entityTag, &error));
  EXPECT_EQ(entityTag, "\"7\"");
  // From /home/new?a=1 the parent is asked for without the query, and the MKCOL gets a slash
  // before it: /home/new/?a=1.
  EXPECT_EQ(server.requests().at(0).target, "/home");
  EXPECT_EQ(server.requests().at(1).target, "/home/new/?a=1");
  EXPECT_EQ(server.requests().at(1).body, body);

  EXPECT_FALSE(dav().setPropertiesAtURL(url, body, nullptr, nullptr, &entityTag, &error));
  // The variable still held "7" from the call before, and the refusal carries "8"; neither may be
  // left in it.
  EXPECT_FALSE(entityTag);
  EXPECT_EQ(summaryOf(error), "HTTPStatusError 423");
}

TEST(ZVDAVManager, OptionsAndListingsAreForHTTPOnly) {
  const CapturedLog log;
  Ref<NSError> error;
  EXPECT_FALSE(dav().HTTPOptionsAtURL(toURL("ftp://127.0.0.1/"), nullptr, nullptr, &error));
  EXPECT_EQ(summaryOf(error), "ZVDAVManagerErrorDomain 1");
  EXPECT_THAT(listing("ftp://127.0.0.1/"), ElementsAre("no error"));

  ScriptedServer talkative({Reply::withStatus(200, "a body")});
  EXPECT_TRUE(dav().HTTPOptionsAtURL(toURL(talkative.url()), nullptr, nullptr));
  EXPECT_THAT(log.entries(), ElementsAre("This command isn't implemented yet for non-HTTP URLs.",
                                         StartsWith("HTTP/1.1 200")));
}

TEST(ZVDAVManager, ListsAwkwardNamesSoThatTheyCanBeFetched) {
  ApacheServer server;
  // Each file holds its own name, so a matching body proves the whole way from listing to fetch.
  // The name %41 has to travel as %2541, or it would turn into A, and E9 is a lone byte that is
  // not UTF-8.
  const std::vector<std::string> names{"a b.ics", "#1", "100%", "%41", "café", "what?", "[x];y", "\xe9"};
  for (const auto& name : names) server.write("/my cal/" + name, name);

  std::vector<std::string> bodies;
  for (const auto& member : listing(server.url("/my%20cal/"))) bodies.push_back(fetched(member));
  EXPECT_THAT(bodies, UnorderedElementsAreArray(names));

  server.makeFolder("/empty");
  server.write("/nothing", "");
  EXPECT_THAT(listing(server.url("/empty")), IsEmpty());
  EXPECT_EQ(fetched(server.url("/nothing")), "");
  EXPECT_THAT(listing(server.url("/missing/")), ElementsAre("HTTPStatusError 404"));
}

TEST(ZVDAVManager, ListsWhatACarelessServerWrites) {
  // Left out are the entry without an href, /c%61l, which is the folder itself once decoded, its
  // parent, a relative name and a mailto address. Of the rest, unescaped characters get escapes
  // while %2F keeps its own, and //elsewhere.invalid/a is read as a path on this server, not as
  // another host.
  std::string responses = "<response/>";
  for (const char* href : {"/c%61l", "/", "relative", "mailto:a@b", "https://[::1]:8443/cal/a b",
                           "/cal/#é[5%]%2F", "/cal/a;b?v=1", "//elsewhere.invalid/a"}) {
    responses += "<response><href>" + std::string(href) + "</href></response>";
  }
  ScriptedServer server({Reply::withStatus(207, multistatus(responses)), Reply::withStatus(207, "<open>")});
  EXPECT_THAT(listing(server.url("/cal/")),
              ElementsAre("https://[::1]:8443/cal/a%20b", server.url("/cal/%23%C3%A9%5B5%25%5D%2F"),
                          server.url("/cal/a;b?v=1"), server.url("//elsewhere.invalid/a")));
  EXPECT_THAT(listing(server.url("/cal/")), ElementsAre(StartsWith(NSXMLParserErrorDomain)));
}

TEST(ZVDAVManager, ABrokenReplyIsAnErrorAndTheNextCallWorks) {
  // The first reply promises 100 bytes and breaks off after 4, and the second is not HTTP. The
  // third fetch shows that neither spoils what follows.
  ScriptedServer server({Reply::cutAfter("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf"),
                         Reply::cutAfter("\x01 no status line\r\n"), Reply::withStatus(200, "whole")});
  EXPECT_EQ(fetched(server.url()), "ZVCURLErrorDomain 18");
  EXPECT_THAT(fetched(server.url()), StartsWith("ZVCURLErrorDomain"));
  EXPECT_EQ(fetched(server.url()), "whole");
}

TEST(ZVDAVManager, ReusesOneConnectionAlsoAfterAnExceptionAndOutlivesARestart) {
  ApacheServer server;
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(outcomeOfPropfind(server.url()), "no error");
    // The null request raises an exception. Had a runner been lost each time, the count after 20
    // rounds would be far above 1.
    EXPECT_RAISES(dav().reportAtURL(toURL(server.url()), nullptr, 0, serverUser, serverPassword),
                  NSInternalInconsistencyException);
  }
  EXPECT_EQ(server.connectionCount(), 1);

  server.restart();
  EXPECT_EQ(outcomeOfPropfind(server.url()), "no error");
}

TEST(ZVDAVManager, ClosesAConnectionAfterAnIdleMinute) {
  ApacheServer server;
  MovableClock clock;
  // Each use starts the minute anew: two pauses of 50 seconds, 100 in all, keep the first
  // connection, and one of 61 brings the second.
  const std::pair<NSTimeInterval, int> pausesAndConnections[] = {{0, 1}, {50, 1}, {50, 1}, {61, 2}};
  for (const auto& [pause, connections] : pausesAndConnections) {
    letTimePass(clock, pause);
    ASSERT_EQ(outcomeOfPropfind(server.url()), "no error");
    EXPECT_EQ(server.connectionCount(), connections);
  }
}

TEST(ZVDAVManager, CallsAtOnceGetARunnerEachAndAnIdleOneIsClosedBesideABusyOne) {
  std::latch arrived(1);
  std::latch released(1);
  ScriptedServer server([&](const HTTPRequest& request) {
    if (request.target == "/slow") {
      arrived.count_down();
      released.wait();
    }
    return Reply::withStatus(200, "connection " + std::to_string(request.connection));
  });
  MovableClock clock;
  auto slow = std::async(std::launch::async, [&] { return fetched(server.url("/slow")); });
  // Without this wait the next fetch could come first and take connection 1.
  arrived.wait();

  EXPECT_EQ(fetched(server.url()), "connection 2");
  // Connection 2 has been idle for 61 seconds and is closed, while connection 1 is still busy and
  // is left alone.
  letTimePass(clock, 61);
  EXPECT_TRUE(server.waitForEndOf(2));
  EXPECT_EQ(fetched(server.url()), "connection 3");
  released.count_down();
  EXPECT_EQ(slow.get(), "connection 1");
  // Connections 1 and 3 are both idle now, and the one given back last is taken. Another user gets
  // neither of them but a new one, number 4.
  EXPECT_EQ(fetched(server.url()), "connection 1");
  EXPECT_EQ(fetched(server.url(), "someone else"), "connection 4");
}

TEST(ZVDAVManager, ServesManyThreadsWhileIdleTimersFire) {
  const CertificateAuthority authority;
  ASSERT_TRUE(SecCertificateAddToKeychain(toSecCertificate(authority.root()), CertificateStanding::trusted));
  ApacheServer server({.certificate = authority.issue()});
  MovableClock clock;
  constexpr int kThreadCount = 8;
  std::atomic<int> finished = 0;

  // Declared after what the threads use: a jthread joins when destroyed, and locals go in reverse
  // order, so the server, the clock and the counter outlive the threads.
  std::vector<std::jthread> threads;
  for (int number = 0; number < kThreadCount; ++number) {
    const auto folder = "/basic/" + std::to_string(number) + "/";
    server.write(folder + "a", folder);
    // The folder is copied because it ends with this turn of the loop. Each thread has its own,
    // with the folder's name as the body, so a reply that went to the wrong thread would show.
    threads.emplace_back([&, folder] {
      for (int round = 0; round < 20; ++round) {
        EXPECT_THAT(listing(server.url(folder)), ElementsAre(server.url(folder + "a")));
        EXPECT_EQ(fetched(server.url(folder + "a")), folder);
      }
      ++finished;
    });
  }
  while (finished < kThreadCount) {
    letTimePass(clock, 61);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // Leaves the cores to the transfers.
  }
}

// When the folder is the process's own descriptor list, the iterator's descriptor is counted as
// well. It is there each time, so it drops out of a difference.
std::ptrdiff_t entriesOf(const char* folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

/// Ends a thread in the middle of a fetch, round after round (`endAFetch` gives what went wrong).
/// Each time, a fetch from this thread with the same server and user must give `body`; and after the
/// first round, the process must keep no more descriptors and threads than the server's own.
std::string poolAfterThreadsEndInFetches(int rounds, const std::function<std::string()>& endAFetch,
                                         const std::function<std::string()>& check, const std::string& body,
                                         const std::function<int()>& keptByServer) {
  std::ptrdiff_t descriptors = 0;
  std::ptrdiff_t threads = 0;
  for (int round = 0; round < rounds; ++round) {
    if (auto failure = endAFetch(); !failure.empty()) return failure;
    if (const auto outcome = check(); outcome != body) {
      return "Round " + std::to_string(round) + " then fetched " + outcome;
    }
    // The server's end of a connection may be open in this process too, so it is taken off.
    const auto ownDescriptors = [&] { return entriesOf("/proc/self/fd") - keptByServer(); };
    // The first round sets the measure: what it leaves, such as a pooled connection, may stay, but
    // a later round may add nothing to it.
    if (round == 0) {
      descriptors = ownDescriptors();
      threads = test::threadsOfProcess();
    } else if (ownDescriptors() > descriptors) {
      return "Round " + std::to_string(round) + " kept " + std::to_string(ownDescriptors() - descriptors) +
             " descriptors more";
    } else if (test::threadsOfProcessOnceAtMost(threads) > threads) {
      return "Round " + std::to_string(round) + " kept a thread more";
    }
  }
  return {};
}

/// The host cancels a thread that waits for a slow server.
std::string afterCancellationsWhileTheServerIsSlow(bool isVerbose) {
  std::counting_semaphore<> arrived(0);
  std::counting_semaphore<> released(0);
  std::atomic<int> slowConnection = 0;
  ScriptedServer server([&](const HTTPRequest& request) {
    if (request.target == "/slow") {
      slowConnection = request.connection;
      arrived.release();
      released.acquire();
    }
    return Reply::withStatus(200, "body");
  });
  const CapturedLog log;
  defaults().setBool(isVerbose, ZVCURLVerboseMode);
  const auto endAFetch = [&]() -> std::string {
    bool hasReturned = false;
    std::thread fetching([&] {
      fetched(server.url("/slow"));
      hasReturned = true;
    });
    arrived.acquire();
    // The server has the request by now and holds back its answer, so the thread is waiting inside
    // the transfer. The handler is let go only after the join; otherwise the reply could end the
    // fetch before the cancellation does.
    pthread_cancel(fetching.native_handle());
    fetching.join();
    released.release();
    if (hasReturned) return "The cancelled fetch returned";
    if (!server.waitForEndOf(slowConnection)) return "The cancelled fetch left its connection open";
    return {};
  };
  auto failure = poolAfterThreadsEndInFetches(
      20, endAFetch, [&] { return fetched(server.url()); }, "body", [&] { return server.connectionCount(); });
  defaults().setBool(false, ZVCURLVerboseMode);
  return failure;
}

/// Ends the thread of the first operation that asks it, and accepts the certificate for the rest.
struct EndingJudge : NSObject, ZVCURLCertificateDelegate {
  explicit EndingJudge(void (*end)()) : end(end) {}
  bool curlCertificateTrustCheckFailed(const Ref<ZVCURL>& /*curl*/, const Ref<SecTrust>& /*trust*/) override {
    // The flag is set before end() runs, as end() does not come back. Later questions find it set
    // and are accepted.
    if (!std::exchange(hasEnded, true)) end();
    return true;
  }
  void (*end)();
  bool hasEnded = false;
};

/// The host's certificate delegate ends its thread; a new certificate each round makes it ask again.
std::string afterEndingsInTheCertificateDelegate(void (*end)()) {
  const auto judge = make<EndingJudge>(end);
  ZVCURL::setGlobalCertificateDelegate(judge);
  ApacheServer server({.certificate = selfSignedCertificate()});
  server.write("/a", "text");
  const auto endAFetch = [&]() -> std::string {
    // The same judge is armed again each round. If the flag is still false afterwards, the
    // certificate raised no question and the round has tested nothing.
    judge->hasEnded = false;
    server.swapCertificate(selfSignedCertificate());
    std::thread([&] { fetched(server.url("/a")); }).join();
    return judge->hasEnded ? "" : "The delegate was not asked";
  };
  return poolAfterThreadsEndInFetches(
      3, endAFetch, [&] { return fetched(server.url("/a")); }, "text", [] { return 0; });
}

TEST(ZVDAVManagerDeathTest, AThreadThatEndsDuringAnOperationLeavesThePoolWorking) {
  const std::pair<const char*, std::function<std::string()>> endings[] = {
      {"cancelled while the server is slow", [] { return afterCancellationsWhileTheServerIsSlow(false); }},
      {"the same with the verbose log", [] { return afterCancellationsWhileTheServerIsSlow(true); }},
      // Not a cancellation too: the address sanitizer takes the stack that it leaves for a fault.
      {"pthread_exit in the certificate delegate",
       [] { return afterEndingsInTheCertificateDelegate(kThreadEndings[0].end); }},
  };
  for (const auto& [ending, check] : endings) {
    SCOPED_TRACE(ending);
    EXPECT_ONLY_THE_THREAD_ENDS(check());
  }
}

/// A thread that fetches from a host whose name nobody answers for, and is cancelled during the look-up.
std::string afterCancelledFetchFrom(const std::string& host, const std::string& hostsLines = "") {
  // Two attempts of 5 seconds keep a look-up open for about 10, long enough to cancel the thread
  // inside it.
  setResolverOptions("timeout:5 attempts:2");
  SilentNameServer nameServer;
  ScriptedServer server({Reply::withStatus(200, "body")});
  setHosts(hostsLines + machineNameLine());
  if (host == "reached" && !ZVCURL::isHostWithNameReachable(host)) return "The name was not reached";
  // A first fetch here gets libcurl's look-up of the machine's own name over while
  // machineNameLine() answers for it, so the cancellation below cannot land in that one.
  if (const auto body = fetched(server.url()); body != "body") return "At first fetched " + body;
  setHosts("");
  const auto url = "http://" + host + ":" + std::to_string(server.port()) + "/";
  return afterCancellationDuringALookUp(
      nameServer, [&] { fetched(url); }, [&] { return fetched(server.url()); }, "body",
      [&] { return server.connectionCount(); });
}

TEST(ZVDAVManager, AThreadCancelledWhileLibcurlLooksUpItsHostEndsAtOnce) {
  if (!enterNetworkNamespace()) return;
  // A name that was reached a moment ago is not checked again, so only libcurl's resolver asks for it.
  EXPECT_EQ(afterCancelledFetchFrom("reached", "127.0.0.1 reached\n"), "");
}

TEST(ZVDAVManager, AThreadCancelledWhileTheManagerLooksUpItsHostEndsAtOnce) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "The thread sanitizer ends the process when a thread ends inside getaddrinfo";
#endif
  if (!enterNetworkNamespace()) return;
  // This name was not reached before, so the manager's own check asks for it first and the
  // cancellation lands there.
  EXPECT_EQ(afterCancelledFetchFrom("unknown"), "");
}

/// libcurl's first report of its version, which the first request of a process asks for, starts its
/// LDAP library, which looks up the machine's own name under a lock of its own.
TEST(ZVDAVManager, AThreadCancelledWhileLibcurlLooksUpTheMachinesNameLeavesLaterRequestsWorking) {
  if (!enterNetworkNamespace()) return;
  setResolverOptions("timeout:2 attempts:1");
  SilentNameServer nameServer;
  // Nothing is fetched beforehand, since only the first request of a process starts this look-up.
  // The fetch afterwards would hang if the ended thread had kept the lock.
  const ScriptedServer server({Reply::withStatus(200, "body")});
  const auto fetch = [&] { return fetched(server.url()); };
  EXPECT_EQ(cancelDuringALookUp(nameServer, fetch, std::chrono::seconds(30)), "");
  EXPECT_EQ(outcomeOnAnotherThread(fetch), "body");
}

TEST(ZVDAVPropfindOperation, RefusesNilAndReportsAReplyThatIsNotXML) {
  ScriptedServer server({Reply::withStatus(207, "not XML")});
  const auto url = toURL(server.url());
  EXPECT_THAT(raisedBy([&] { ZVDAVPropfindOperation(nullptr, nullptr, 0, nullptr, nullptr); }),
              EndsWith(": url"));
  EXPECT_THAT(raisedBy([&] { ZVDAVPropfindOperation(url, nullptr, 0, nullptr, nullptr); }),
              EndsWith(": request"));

  ZVDAVPropfindOperation operation(url, allPropertiesRequest, ZVDAVDepthOne, nullptr, nullptr);
  // Without a queue, start() runs the operation on this thread, and the result can be read at
  // once. A 207 reply that does not parse gives the parser's error and no response.
  operation.start();
  EXPECT_FALSE(operation.response());
  EXPECT_EQ(operation.error()->domain(), NSXMLParserErrorDomain);
}

TEST(Multistatus, KeepsTheLastSuccessfulPropstatOfEachHREF) {
  const auto propstat = [](const std::string& status, const std::string& content) {
    return "<propstat>" + content + "<status>" + status + "</status></propstat>";
  };
  const auto response = [](const std::string& href, const std::string& content) {
    return "<response><href>" + href + "</href>" + content + "</response>";
  };
  const auto found = [&](const std::string& text) {
    return propstat("HTTP/1.1 200 OK", "<prop>" + text + "</prop>");
  };
  const auto missing = propstat("HTTP/1.1 404 Not Found", "<prop>missing</prop>");
  // Two entries remain. /My%20Calendar/ has two good propstats and a 404 after them: "last"
  // replaces "first" and the 404 changes nothing. /bare has a good status but no prop and gets an
  // empty array. Out go /missing with its 404, /odd, whose statuses are not exactly "HTTP/1.1 200
  // OK", the response without an href and the one nested in another element.
  const auto document = NSXMLDocument::initWithData(NSData::dataWithBytes(multistatus(
      response("/My%20Calendar/", found("first") + found("last") + missing) + response("/missing", missing) +
      response("/odd", propstat("HTTP/1.0 200 OK", "") + propstat(" HTTP/1.1 200 OK", "") + "<propstat/>") +
      response("/bare", propstat("HTTP/1.1 200 OK", "")) + "<response>" + found("no href") + "</response>" +
      "<other>" + response("/nested", found("nested")) + "</other>")));

  const auto byHREF = DAVPropertyElementsKeyedByHREF(document);
  EXPECT_EQ(byHREF->count(), 2U);
  EXPECT_EQ(byHREF->objectForKey<NSArray>("/My%20Calendar/")->objectAtIndex<NSXMLElement>(0)->stringValue(),
            "last");
  EXPECT_EQ(byHREF->objectForKey<NSArray>("/bare")->count(), 0U);
}

}  // namespace
}  // namespace zv
