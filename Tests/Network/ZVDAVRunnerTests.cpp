/*
 * Runs ZVDAVRunner against small local HTTP, FTP and SSH servers and checks both the CURL result
 * and what the server saw of it. Tests that look at the runner afterwards build it with runnerFor
 * and pass it to resultOf, while others go through outcomeOfPropfind or the manager returned by
 * dav(). A setting in defaults() has to be in place before the transfer that it affects. The FTP
 * and SFTP tests share expectCommandsToWork, which leaves a file on the server that the FTP test
 * goes on to use.
 */
#include <gmock/gmock.h>

#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Servers/FTPServer.h"
#include "Tests/Support/Servers/Proxies.h"
#include "Tests/Support/Servers/SSHServer.h"
#include "Tests/Support/Servers/ScriptedServer.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/Transfers.h"
#include "ZVFoundation/Source/Network/ZVDAVRunner.h"

namespace zv {
namespace {

using namespace test;
using namespace testing;
using Operation = ZVDAVOperation;

Ref<ZVDAVRunner> runnerFor(const std::string& address, Operation operation) {
  return make<ZVDAVRunner>(requestFor(address), serverUser, serverPassword, operation);
}

// Keeps the order prepare, perform, read the result. The caller still holds the runner, so its
// headers and data can be examined after the transfer.
int resultOf(const Ref<ZVDAVRunner>& runner) {
  runner->prepareCURL();
  runner->performCURL();
  return runner->result();
}

int resultOf(const std::string& address, Operation operation) {
  return resultOf(runnerFor(address, operation));
}

// Calls the read and control callbacks directly, without a transfer, passing the runner as the
// user pointer.
TEST(ZVDAVRunner, ServesTheBodyInChunksAndRewindsOnRequest) {
  const auto runner = runnerFor("http://example.org/", Operation::report);
  runner->setReadData(NSData::dataWithBytes("0123456789"));
  const auto next = [&] {
    char buffer[4];
    // Two items of two bytes allow at most 4 bytes a call, so the ten bytes arrive as 4, 4, 2 and
    // then 0, which libcurl takes as the end of the body. The buffer is not terminated, so the
    // returned count has to set the string's length.
    return std::string(buffer, ZVDAVRunnerReadData(buffer, 2, 2, runner.get()));
  };
  EXPECT_EQ(next(), "0123");
  EXPECT_EQ(ZVDAVRunnerIOControl(nullptr, CURLIOCMD_NOP, runner.get()), CURLIOE_UNKNOWNCMD);
  // Going on with "4567" shows that the unknown command did not move the read position.
  for (const char* chunk : {"4567", "89", ""}) EXPECT_EQ(next(), chunk);
  EXPECT_EQ(ZVDAVRunnerIOControl(nullptr, CURLIOCMD_RESTARTREAD, runner.get()), CURLIOE_OK);
  EXPECT_EQ(next(), "0123");
}

TEST(ZVDAVRunner, SendsTheBodyAgainAndKeepsOnlyTheLastHeadersAfterARedirectAndAChallenge) {
  ApacheServer server;
  server.write("/digest/a", "");
  // A 307 keeps the method and the body, and the digest challenge then asks for the request once
  // more. The body therefore has to be rewound to be sent in full again.
  const auto runner = runnerFor(server.url("/redirect/307/digest/a"), Operation::findProperties);
  runner->setReadData(NSData::dataWithBytes(allPropertiesRequest));
  defaults().setObject(loopbackHost, ZVCURLWebMailDomain);  // So that the body is sent unasked.

  ASSERT_EQ(resultOf(runner), CURLE_OK);
  EXPECT_EQ(runner->httpResponse(), "HTTP/1.1 207 Multi-Status");
  // The redirect's Location header would still be found here if the headers of successive
  // responses were merged.
  EXPECT_FALSE(runner->parsedHeaders()->objectForKey("location"));
  // StartsWith would fail if the text of an earlier response had been kept in front of the final
  // one.
  EXPECT_THAT(std::string(runner->writeData()->view()), AllOf(StartsWith("<?xml"), HasSubstr("/digest/a")));
}

TEST(ZVDAVRunner, ABodyThatIsNotKeptDoesNotReachStandardOutput) {
  ScriptedServer server({Reply::withStatus(200, "chatter")});
  // libcurl writes a body to standard output when it is given nowhere else to put it, so the
  // capture spans all four transfers.
  internal::CaptureStdout();
  for (const auto operation :
       {Operation::serverOptions, Operation::makeCollection, Operation::deleteResource, Operation{9}}) {
    const auto runner = runnerFor(server.url(), operation);
    EXPECT_EQ(resultOf(runner), CURLE_OK);
    EXPECT_FALSE(runner->writeData());
    // Of these four operations only serverOptions keeps the headers; the others leave them null.
    EXPECT_EQ(runner->parsedHeaders() != nullptr, operation == Operation::serverOptions);
  }
  EXPECT_EQ(internal::GetCapturedStdout(), "");
}

TEST(ZVDAVRunner, AnOperationThatTheSchemeLacksFailsAndSendsNothing) {
  ScriptedServer server({Reply::cutAfter("")});
  const CapturedLog log;
  const std::pair<std::string, Operation> cases[] = {{"ftp", Operation::findProperties},
                                                     {"sftp", Operation::serverOptions},
                                                     {"webcal", Operation::report},
                                                     {"scp", Operation::deleteResource},
                                                     {"ldap", Operation::makeCollection}};
  for (const auto& [scheme, operation] : cases) {
    // The address still leads to the scripted server, so a connection made in spite of the scheme
    // would show in the count at the end.
    EXPECT_EQ(resultOf(withScheme(scheme, server.url("/a")), operation), CURLE_UNSUPPORTED_PROTOCOL)
        << scheme;
  }
  // Five cases give three warnings: scp and ldap fail with the same code but log nothing. The
  // webcal report has no body, yet it gets the result code and not the exception seen below, so
  // the scheme is checked before the body.
  EXPECT_THAT(log.entries(), ElementsAre("Warning: Protocol ftp does not support 5.",
                                         "Warning: Protocol sftp does not support options.",
                                         "Warning: Protocol webcal does not support 7."));
  // These two raise an exception instead of returning a result, and they too must do so before
  // connecting.
  EXPECT_THAT(raisedBy([&] { resultOf(server.url(), Operation::reserved); }), HasSubstr("as a MKCOL"));
  EXPECT_THAT(raisedBy([&] { resultOf(server.url(), Operation::report); }), HasSubstr("Must set _readData"));
  EXPECT_EQ(server.connectionCount(), 0);
}

TEST(ZVDAVRunner, AnHTTPOperationIsNotRedirectedToFTP) {
  FTPServer ftp;
  ftp.write("/a", "text");
  ScriptedServer web({Reply::withStatus(307, "", {"Location: " + withLogin(ftp.url("/a"))})});
  EXPECT_EQ(resultOf(web.url(), Operation::deleteResource), CURLE_UNSUPPORTED_PROTOCOL);
  // CURLE_UNSUPPORTED_PROTOCOL is 1, so this is the same failure as seen through the manager's
  // error.
  EXPECT_EQ(outcomeOfPropfind(web.url()), "ZVCURLErrorDomain 1");
  EXPECT_THAT(ftp.commands(), IsEmpty());
}

TEST(ZVDAVRunner, ADeleteMayTakeLongerThanItsRequestAllows) {
  ScriptedServer slow([](const HTTPRequest&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return Reply::withStatus(204);
  });
  // The request allows one second and the reply takes one and a half, so the delete succeeds only
  // if that limit is not applied to it.
  const auto request = NSURLRequest::requestWithURL(toURL(slow.url("/a")), 1);
  EXPECT_EQ(resultOf(make<ZVDAVRunner>(request, nullptr, nullptr, Operation::deleteResource)), CURLE_OK);
}

TEST(ZVDAVRunner, RepeatsA405OnlyForTheCalendarProviderAndOnlyAFewTimes) {
  const auto refusal = Reply::withStatus(405);
  ScriptedServer stubborn({refusal});
  // None of these domains may cause a repeat, so three calls make three requests. "127.0" begins
  // the host's address but does not end it, whereas ".0.1" below does: the match is made on the
  // end of the host.
  for (const Ref<NSString>& domain : {Ref<NSString>(), Ref<NSString>(""), Ref<NSString>("127.0")}) {
    defaults().setObject(domain, ZVDAVRunnerCalendarProviderDomain);
    EXPECT_EQ(outcomeOfPropfind(stubborn.url()), "HTTPStatusError 405");
  }
  EXPECT_THAT(stubborn.requests(), SizeIs(3));

  defaults().setObject(".0.1", ZVDAVRunnerCalendarProviderDomain);
  EXPECT_EQ(outcomeOfPropfind(stubborn.url()), "HTTPStatusError 405");
  // The first attempt and five repeats make six requests, after which the 405 is reported.
  EXPECT_THAT(stubborn.requests(), SizeIs(3 + 6));

  ScriptedServer relenting({refusal, refusal, Reply::withStatus(207)});
  EXPECT_EQ(outcomeOfPropfind(relenting.url()), "no error");
  // Two refusals and the 207 make three requests. Each must carry the whole body, so it has to be
  // supplied afresh for every repeat.
  EXPECT_THAT(relenting.requests(), AllOf(SizeIs(3), Each(Field(&HTTPRequest::body, allPropertiesRequest))));
}

/// Makes and deletes awkward names below `root`, which is the address of `server`'s top folder.
void expectCommandsToWork(const FileServer& server, const std::string& root) {
  // Pairs the escaped form used in the URL with the name expected on the server. Escapes are
  // decoded exactly once: "100%2541" must give "100%41", where a second pass would give "100A".
  const std::pair<std::string, std::string> names[] = {{"new%20one", "new one"},
                                                       {"100%2541", "100%41"},
                                                       {"caf%C3%A9", "café"},
                                                       {"a%22%20%5C%22b", "a\" \\\"b"}};
  const auto succeeds = [&](auto operation, const std::string& path) {
    return (dav().*operation)(toURL(root + path), serverUser, serverPassword, nullptr);
  };
  using Command =
      bool (ZVDAVManager::*)(const Ref<NSURL>&, const Ref<NSString>&, const Ref<NSString>&, Ref<NSError>*);
  const Command makeFolder = &ZVDAVManager::createDirectoryAtURL;
  const Command deleteFile = &ZVDAVManager::deleteFileAtURL;

  for (const auto& [escaped, name] : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(succeeds(makeFolder, escaped + "/"));
    EXPECT_TRUE(server.has("/" + name));
    // The folder exists by now, so making it again has to fail, also without the trailing slash.
    EXPECT_FALSE(succeeds(makeFolder, escaped));

    // The file has the same name as its folder, so the awkward characters occur both in the
    // directory part and in the last component.
    const auto file = "/" + name + "/" + name;
    server.write(file, "text");
    EXPECT_TRUE(succeeds(deleteFile, escaped + "/" + escaped));
    EXPECT_FALSE(server.has(file));
    EXPECT_FALSE(succeeds(deleteFile, escaped + "/" + escaped));
  }

  server.write("/victim", "text");
  // Once decoded, a line break would end the command and start a second one, DELE victim, and a
  // zero byte would cut the name short to "victim". Such a URL is refused as malformed, and the
  // file has to survive.
  for (const char* path : {"x%0D%0ADELE%20victim", "x%0ADELE%20victim", "victim%00x"}) {
    EXPECT_EQ(resultOf(root + path, Operation::deleteResource), CURLE_URL_MALFORMAT);
  }
  EXPECT_TRUE(server.has("/victim"));
}

TEST(ZVDAVRunner, MakesAndDeletesOverFTPWithoutARetrieval) {
  FTPServer server;
  expectCommandsToWork(server, server.url());
  // This has to come before the fetch below, which retrieves a file itself.
  EXPECT_THAT(server.commands(), Each(Not(AnyOf(StartsWith("RETR"), StartsWith("LIST")))));

  // After a fetch has left the connection in another folder.
  server.write("/deep/a", "text");
  EXPECT_EQ(fetched(server.url("/deep/a")), "text");
  // The file was left by expectCommandsToWork. The path has to be resolved from the top folder,
  // not from /deep.
  EXPECT_TRUE(dav().deleteFileAtURL(toURL(server.url("/victim")), serverUser, serverPassword));
  EXPECT_FALSE(server.has("/victim"));
}

TEST(ZVDAVRunner, FTPCommandsPassThroughAnHTTPProxy) {
  FTPServer server;
  HTTPProxy proxy;
  const ScopedVariable variable("ftp_proxy", proxy.url().c_str());
  EXPECT_EQ(resultOf(server.url("/new"), Operation::makeCollection), CURLE_OK);
  EXPECT_TRUE(server.has("/new"));
  // A single CONNECT means that the FTP commands run inside a tunnel and that no second connection
  // is opened through the proxy.
  EXPECT_THAT(proxy.requests(), ElementsAre(StartsWith("CONNECT")));
}

TEST(ZVDAVRunner, MakesAndDeletesOverSFTPWithoutARetrieval) {
  SSHServer server;
  expectCommandsToWork(server, server.sftpURL());
  EXPECT_THAT(server.filesOpened(), IsEmpty());
}

}  // namespace
}  // namespace zv
