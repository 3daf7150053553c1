/*
 * Checks which certificates and SSH host keys a transfer accepts and when the delegate is asked.
 * The fixture makes its own authority the system's root, installs a Judge as global delegate and
 * keeps one server whose certificate serve() exchanges. A fetch then gives "text" or kRejected,
 * and judge->hosts lists the questions in order, which tells a refusal by the delegate from one
 * made without it. The SSH tests do without the fixture and change the server's host key between
 * fetches.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "Tests/Support/RecordedLoad.h"
#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Servers/FTPServer.h"
#include "Tests/Support/Servers/Proxies.h"
#include "Tests/Support/Servers/SSHServer.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/Transfers.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"

namespace zv {
namespace {

using namespace test;
using namespace testing;

constexpr const char* kRejected = "ZVCURLErrorDomain 60";

struct Judge : NSObject, ZVCURLCertificateDelegate {
  bool curlCertificateTrustCheckFailed(const Ref<ZVCURL>& /*curl*/, const Ref<SecTrust>& trust) override {
    // The question is recorded before decide() runs, so it counts even when decide() throws.
    hosts.push_back(trust->host()->UTF8String());
    lastTrust = trust;
    return decide();
  }

  std::function<bool()> decide = [] { return true; };
  std::vector<std::string> hosts;
  Ref<SecTrust> lastTrust;
};

class ServerTrust : public Test {
 protected:
  ServerTrust() {
    // The first delegate that is not null stays: the null before it does not use up the chance,
    // and the Judge set after it does not replace it. The tests read judge->hosts and rely on
    // this.
    ZVCURL::setGlobalCertificateDelegate(nullptr);
    ZVCURL::setGlobalCertificateDelegate(judge);
    ZVCURL::setGlobalCertificateDelegate(make<Judge>());
  }

  /// Cuts every connection, so that the next operation shakes hands anew.
  void serve(const Certificate& certificate) {
    if (server) return server->swapCertificate(certificate);
    server.emplace(ApacheServer::Options{.certificate = certificate});
    server->write("/a", "text");
  }

  std::string fetchedFrom(const char* host = loopbackHost) { return fetched(server->url("/a", host)); }

  const CertificateAuthority authority;
  const ScopedVariable systemRoots{"SSL_CERT_FILE", authority.rootPath().c_str()};
  const Ref<Judge> judge = make<Judge>();
  std::optional<ApacheServer> server;
};

TEST_F(ServerTrust, AChainToASystemRootPassesOverHTTP11) {
  serve(authority.issueThroughIntermediate());
  EXPECT_EQ(fetchedFrom(), "text");

  // A 307 keeps the method, so OPTIONS goes on to /a. The result has no location field, so the
  // redirect's headers are not mixed into those of the final reply.
  const auto options = dav().HTTPOptionsAtURL(toURL(server->url("/redirect/307/a")), nullptr, nullptr);
  EXPECT_TRUE(options->objectForKey("dav"));
  EXPECT_FALSE(options->objectForKey("location"));
  EXPECT_THAT(server->requests(), Each(Field(&HTTPRequest::version, "HTTP/1.1")));
  EXPECT_THAT(judge->hosts, IsEmpty());
}

TEST_F(ServerTrust, ExpiredSelfSignedAndUnknownCertificatesFailWhenTheDelegateRefuses) {
  judge->decide = [] { return false; };
  for (const auto& certificate :
       {authority.issueExpired(), selfSignedCertificate(), CertificateAuthority().issue()}) {
    serve(certificate);
    EXPECT_EQ(fetchedFrom(), kRejected);
    EXPECT_EQUAL_OBJECTS(judge->lastTrust->certificates(), NSArray::array({toSecCertificate(certificate)}));
    EXPECT_THAT(server->requests(), IsEmpty());
  }
  EXPECT_THAT(judge->hosts, SizeIs(3));
}

TEST_F(ServerTrust, AChainThroughAnIssuerThatMayNotIssueFailsWithoutAQuestion) {
  // Each chain breaks a rule for issuers. For example, pathlen:0 allows no further authority
  // below, but a second intermediate follows. The judge would accept here, so a rejection also
  // shows that it had no say.
  const std::pair<const char*, Certificate> chains[] = {
      {"not an authority", authority.issueThroughIntermediates({{.constraints = "critical,CA:FALSE"}})},
      {"past a path length",
       authority.issueThroughIntermediates({{.constraints = "critical,CA:TRUE,pathlen:0"}, {}})},
      {"no key for certificates",
       authority.issueThroughIntermediates({{.keyUsage = "critical,digitalSignature"}})},
      {"not for servers", authority.issueThroughIntermediates({{.extendedKeyUsage = "emailProtection"}})},
      {"outside its names", authority.issueThroughIntermediates(
                                {{.nameConstraints = "critical,permitted;DNS:elsewhere.invalid"}})},
      {"a proxy", authority.issueProxy()},
  };
  for (const auto& [issuer, certificate] : chains) {
    judge->hosts.clear();
    serve(certificate);
    EXPECT_EQ(fetchedFrom(), kRejected) << issuer;
    EXPECT_THAT(judge->hosts, IsEmpty()) << issuer;
  }
}

TEST_F(ServerTrust, TheDelegateAcceptsOneCertificateForOneHost) {
  const auto certificate = selfSignedCertificate();
  serve(certificate);
  EXPECT_EQ(outcomeOfPropfind(server->url("/a")), "no error");
  const auto stored = userCertificatesDirectory(CertificateStanding::stored)->UTF8String();
  EXPECT_EQ(contentsOfFile(std::filesystem::directory_iterator(stored)->path()), certificate.pem);

  // From here the delegate refuses, so "text" can come only from the stored decision.
  judge->decide = [] { return false; };
  serve(certificate);
  EXPECT_EQ(fetchedFrom(), "text");
  EXPECT_EQ(RecordedLoad::of(server->url("/a"))->body, "text");
  EXPECT_EQ(RecordedLoad::of(server->url("/a", otherLoopbackHost))->calls, "failure");
  EXPECT_EQ(fetchedFrom(otherLoopbackHost), kRejected);
  EXPECT_EQ(fetched(server->url("/elsewhere/307/a")), kRejected);
  serve(selfSignedCertificate());
  EXPECT_EQ(fetchedFrom(), kRejected);
  // The four questions are the acceptance, the fetch from the other host, the redirect to it and
  // the new certificate on the first host. The recorded load from the other host failed without
  // one.
  EXPECT_THAT(judge->hosts, ElementsAre(loopbackHost, otherLoopbackHost, otherLoopbackHost, loopbackHost));
}

TEST_F(ServerTrust, TheDelegateIsAskedOnceForAnOperationWhateverTheServerShowsNext) {
  serve(selfSignedCertificate());
  judge->decide = [&] {
    // While it is asked about one certificate, the delegate has the server exchange it for
    // another. Its yes holds for the first only, and the second is refused without a new question.
    serve(selfSignedCertificate());
    return true;
  };
  EXPECT_EQ(fetchedFrom(), kRejected);
  EXPECT_THAT(judge->hosts, SizeIs(1));

  // Nor about that second chain when a later operation fails for another reason.
  serve(authority.issueWronglyNamed());
  EXPECT_EQ(fetchedFrom(), kRejected);
  EXPECT_THAT(judge->hosts, SizeIs(1));
}

TEST_F(ServerTrust, NothingExcusesAWrongName) {
  serve(selfSignedCertificate({.names = "DNS:elsewhere.invalid"}));
  EXPECT_EQ(fetchedFrom(), kRejected);
  EXPECT_THAT(judge->hosts, SizeIs(1));

  // Insecure mode lets the self-signed certificate through without a question, so the count stays
  // at 1, but a wrong name still fails.
  defaults().setBool(true, ZVCURLInsecureMode);
  EXPECT_EQ(fetchedFrom(), kRejected);
  serve(selfSignedCertificate());
  EXPECT_EQ(fetchedFrom(), "text");
  EXPECT_THAT(judge->hosts, SizeIs(1));
}

TEST_F(ServerTrust, ADistrustedCertificateFailsWithoutAQuestion) {
  const auto certificate = authority.issue();
  ASSERT_TRUE(SecCertificateAddToKeychain(toSecCertificate(certificate), CertificateStanding::distrusted));
  serve(certificate);
  EXPECT_EQ(fetchedFrom(), kRejected);
  EXPECT_THAT(judge->hosts, IsEmpty());
}

TEST_F(ServerTrust, ThePerHostSettingHoldsForTheHostReallyConnectedTo) {
  judge->decide = [] { return false; };
  serve(selfSignedCertificate());
  NSURLRequest::setAllowsAnyHTTPSCertificate(true, loopbackHost);
  EXPECT_EQ(fetchedFrom(), "text");
  // The setting covers the first host, while the redirect ends at the other, which needs an entry
  // of its own.
  EXPECT_EQ(fetched(server->url("/elsewhere/307/a")), kRejected);

  NSURLRequest::setAllowsAnyHTTPSCertificate(true, otherLoopbackHost);
  EXPECT_EQ(fetched(server->url("/elsewhere/307/a")), "text");
}

TEST_F(ServerTrust, AnAcceptedChainIsEvaluatedAgainAfterADay) {
  MovableClock clock;
  const auto certificate = authority.issue();
  serve(certificate);
  ASSERT_EQ(fetchedFrom(), "text");
  // With the root distrusted, a fresh evaluation fails, so "text" below means a remembered
  // verdict. At 23.9 hours it still holds; 0.1 hours more make 86040 + 360 = 86400 seconds, and
  // the chain is evaluated again.
  ASSERT_TRUE(
      SecCertificateAddToKeychain(toSecCertificate(authority.root()), CertificateStanding::distrusted));

  clock.advance(23.9 * 3600);
  serve(certificate);
  EXPECT_EQ(fetchedFrom(), "text");
  clock.advance(0.1 * 3600);
  serve(certificate);
  EXPECT_EQ(fetchedFrom(), kRejected);
}

TEST_F(ServerTrust, OlderSystemVersionsKeepARepeatedCertificate) {
  const PretendedSystemVersion version(0x1058);
  serve(selfSignedCertificate());
  EXPECT_EQ(fetchedFrom(), "text");
  EXPECT_EQ(judge->lastTrust->certificates()->count(), 2U);
}

TEST_F(ServerTrust, AnExceptionFromTheDelegateLeavesTheRunnerFree) {
  ApacheServer untrusted({.certificate = selfSignedCertificate()});
  ApacheServer redirecting({.configuration = "Redirect 307 /away " + untrusted.url()});
  redirecting.write("/a", "text");

  judge->decide = []() -> bool { NSException::raise(NSGenericException, "no window to ask in"); };
  EXPECT_RAISES(fetched(redirecting.url("/away")), NSGenericException);
  EXPECT_EQ(fetched(redirecting.url("/a")), "text");
  // The runner had already connected here for the redirect when the exception came. One connection
  // in total shows that the same runner was used again; one left busy would have forced a second.
  EXPECT_EQ(redirecting.connectionCount(), 1);
}

TEST_F(ServerTrust, ExplicitFTPSSendsThePasswordOnlyOverTrustedTLSAlsoThroughAProxy) {
  FTPServer ftp(selfSignedCertificate());
  ftp.write("/a", "text");
  HTTPProxy proxy;
  const ScopedVariable variable("ftp_proxy", proxy.url().c_str());

  judge->decide = [] { return false; };
  EXPECT_EQ(fetched(ftp.url("/a")), kRejected);
  // Nothing but AUTH has arrived, so neither user nor password was sent before the certificate was
  // judged.
  EXPECT_THAT(ftp.commands(), Each(StartsWith("AUTH")));

  judge->decide = [] { return true; };
  EXPECT_EQ(fetched(ftp.url("/a")), "text");
  EXPECT_THAT(proxy.requests(), AllOf(Not(IsEmpty()), Each(StartsWith("CONNECT"))));

  FTPServer plain;
  EXPECT_EQ(fetched(withScheme("ftps", plain.url("/a"))), "ZVCURLErrorDomain 64");
  EXPECT_THAT(plain.commands(), Not(Contains(StartsWith("PASS"))));
}

TEST_F(ServerTrust, ImplicitFTPSSpeaksNothingInTheClear) {
  FTPServer explicitOnly(authority.issue());
  defaults().setBool(true, ZVCURLUseImplicitFTPSSL);
  // Implicit mode starts TLS at once, but this server speaks plain FTP until it gets AUTH. Its
  // certificate comes from the system root, so the failure is not one of trust.
  EXPECT_EQ(fetched(explicitOnly.url("/a")), "ZVCURLErrorDomain 35");
  EXPECT_THAT(explicitOnly.commands(), Not(Contains(StartsWith("AUTH"))));
}

/// Lets the connection close afterwards, so that the next fetch is shown the key again.
std::string fetchedAfresh(const std::string& address) {
  MovableClock clock;
  auto outcome = fetched(address);
  // 61 seconds pass the idle minute, and the pending call then closes the connection.
  clock.advance(61);
  runPendingCalls();
  return outcome;
}

TEST(ServerKeys, TheFirstKeyIsRememberedAndAChangedOneGetsNoPassword) {
  SSHServer server("ssh-rsa");
  server.write("/a", "text");
  EXPECT_EQ(fetchedAfresh(server.sftpURL("/a")), "text");
  EXPECT_EQ(fetchedAfresh(server.scpURL("/a")), "text");
  const auto passwords = server.passwordsSeen();

  // A new key of the same type and one of another type are both changes; neither may pass as a
  // first key. Two types and three addresses make six refused fetches, and the passwords seen stay
  // as they were.
  for (const char* type : {"ssh-rsa", "ssh-ed25519"}) {
    server.changeHostKey(type);
    for (const auto& address :
         {server.sftpURL("/a"), server.scpURL("/a"), withScheme("SFTP", server.sftpURL("/a"))}) {
      EXPECT_THAT(fetchedAfresh(address), StartsWith(ZVCURLErrorDomain)) << address;
    }
  }
  EXPECT_EQ(server.passwordsSeen(), passwords);

  defaults().setBool(true, ZVCURLInsecureMode);
  EXPECT_EQ(fetchedAfresh(server.sftpURL("/a")), "text");
}

TEST(ServerKeys, TheUsersKnownHostsDecideFirst) {
  SSHServer server;
  server.write("/a", "text");
  const auto folder = NSHomeDirectory()->UTF8String() + "/.ssh";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(fetchedAfresh(server.sftpURL("/a")), "text");

  server.changeHostKey("ecdsa-sha2-nistp256");
  // known_hosts outweighs the key remembered above. The temporary stream is closed at the end of
  // this statement, so the line is in the file before the fetch.
  std::ofstream(folder + "/known_hosts") << server.knownHostsLine();
  EXPECT_EQ(fetchedAfresh(server.sftpURL("/a")), "text");

  server.changeHostKey("ecdsa-sha2-nistp256");
  EXPECT_EQ(fetchedAfresh(server.sftpURL("/a")), kRejected);
}

}  // namespace
}  // namespace zv
