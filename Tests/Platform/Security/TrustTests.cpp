/*
 * Checks how certificates and SSH host keys are judged, from the user's own decisions, the
 * system's roots and the known_hosts list. Certificates are issued on the spot and filed with a
 * standing, and the verdict is then read back for "localhost". Filed standings build on one
 * another within a test, so the order of the steps matters.
 */
#include <fcntl.h>

#include <filesystem>
#include <fstream>

#include "Tests/Support/Testing.h"
#include "Tests/Support/Transfers.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Security/Private/KnownHost.h"
#include "ZVFoundation/Platform/Security/SecTrust.h"

namespace zv {
namespace {

using namespace test;
using enum CertificateStanding;

// Hands over the certificate alone, without its issuer, so the evaluation has to find the
// authority among the filed certificates or the system's roots.
SecTrustResultType verdictOn(const Certificate& certificate) {
  return SecTrust::evaluate(NSArray::array({toSecCertificate(certificate)}), "localhost")->result();
}

// A failed assertion leaves this helper only; the calling test goes on.
void file(const Certificate& certificate, CertificateStanding standing) {
  ASSERT_TRUE(SecCertificateAddToKeychain(toSecCertificate(certificate), standing));
}

TEST(SecTrust, OnlyATrustedCertificateIsAnAuthorityAndDistrustOutweighsIt) {
  const CertificateAuthority authority;
  const auto server = authority.issue();
  file(authority.root(), stored);
  file(server, stored);
  EXPECT_EQ(verdictOn(server), kSecTrustResultRecoverableTrustFailure);
  // Files the same root again with another standing, which must take the place of the earlier one.
  file(authority.root(), trusted);
  EXPECT_EQ(verdictOn(server), kSecTrustResultProceed);
  file(authority.root(), distrusted);
  EXPECT_EQ(verdictOn(server), kSecTrustResultDeny);

  const CertificateAuthority unknown;
  const auto pinned = unknown.issue();
  // The certificate itself is trusted here while its root is unknown, so the verdict rests on the
  // leaf alone.
  file(pinned, trusted);
  EXPECT_EQ(verdictOn(pinned), kSecTrustResultProceed);
  file(unknown.root(), distrusted);
  EXPECT_EQ(verdictOn(unknown.issue()), kSecTrustResultDeny);
}

TEST(SecTrust, TellsWhatTheUserMayOverruleFromAForgery) {
  const CertificateAuthority authority;
  // Makes the authority a system root. The verdict is then "unspecified" rather than "proceed",
  // which is kept for what the user has trusted.
  const ScopedVariable systemRoots("SSL_CERT_FILE", authority.rootPath().c_str());
  const auto server = authority.issue({.daysLeft = 2});
  EXPECT_EQ(verdictOn(server), kSecTrustResultUnspecified);
  EXPECT_EQ(verdictOn(authority.issue({.usage = "clientAuth"})), kSecTrustResultRecoverableTrustFailure);

  MovableClock clock;
  // Three days on, the certificate with two days left has expired.
  clock.advance(3 * 86400);
  EXPECT_EQ(verdictOn(server), kSecTrustResultRecoverableTrustFailure);
  auto forged = server;
  // The last byte of a DER certificate belongs to its signature, so one flipped bit breaks it. The
  // copy has expired as well, but the forgery must outweigh that.
  forged.der.back() ^= 1;
  EXPECT_EQ(verdictOn(forged), kSecTrustResultFatalTrustFailure);

  EXPECT_EQ(SecTrust::evaluate(nullptr, "localhost")->result(), kSecTrustResultInvalid);
  // Bytes after the end of the certificate make the whole data unacceptable.
  EXPECT_FALSE(SecCertificate::certificateWithData(NSData::dataWithBytes(server.der + "more")));
}

TEST(KnownHost, ReadsEveryFormOfTheUsersList) {
  // A key of the type "t" with the content "one", which is "AAAAAXRvbmU=" in base 64, and another.
  const std::string listed("\0\0\0\1tone", 8);
  const std::string other("\0\0\0\1ttwo", 8);
  const auto folder = NSHomeDirectory()->UTF8String() + "/.ssh";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/known_hosts") << "# comment t AAAAAXRvbmU=\n"
                                            "broken\n"
                                            "@cert-authority * t AAAAAXRvbmU=\n"
                                            "first,Plain t AAAAAXRvbmU= a remark\n"
                                            "[port]:2222 t AAAAAXRvbmU=\n"
                                            "*.wild,!free.wild t AAAAAXRvbmU=\n"
                                            "|1|c2FsdA==|Hlvt2mvI5FgIR4kaMsKHVOOYXEY= t AAAAAXRvbmU=\n"
                                            "@revoked gone t AAAAAXRvbmU=\n";

  // plain must match "Plain" in a list of names whatever its case, port is listed with 2222 only,
  // and a.wild fits the wildcard.
  const std::pair<const char*, int> named[] = {{"plain", 22}, {"port", 2222}, {"a.wild", 22}, {"hashed", 22}};
  for (const auto& [host, port] : named) {
    EXPECT_FALSE(KnownHost(host, port).acceptKey(other)) << host;
    EXPECT_TRUE(KnownHost(host, port).acceptKey(listed)) << host;
  }
  EXPECT_FALSE(KnownHost("gone", 22).acceptKey(listed));
  EXPECT_FALSE(KnownHost("*", 22).acceptKey(listed));

  // port is asked for at 22 instead of 2222, free.wild is excluded by its "!" pattern, and the
  // line for gone only revokes a key.
  for (const char* unnamed : {"port", "free.wild", "gone"}) {
    EXPECT_TRUE(KnownHost(unnamed, 22).acceptKey(other)) << unnamed;
    EXPECT_FALSE(KnownHost(unnamed, 22).acceptKey(listed)) << unnamed;
  }
}

TEST(KnownHost, LeavesOpenWhatTheHostOpenedUnderTheNumberOfItsExpectedKeys) {
  const ScratchFolder scratch;
  HostsDescriptor hostsOwn(open(scratch.write("host's").c_str(), O_RDONLY | O_CLOEXEC));
  auto server = std::make_unique<KnownHost>("server", KnownHost::kDefaultPort);
  const std::string path = server->pathOfExpectedKeys();
  // Puts the test's own descriptor on the number that ends the path, so a path ending in /7 gives
  // 7. If the destructor closed by number, it would now close the host's file.
  ASSERT_TRUE(hostsOwn.takeNumberOf(std::stoi(path.substr(path.rfind('/') + 1))));
  server.reset();
  EXPECT_TRUE(hostsOwn.isStillOpen());
}

}  // namespace
}  // namespace zv
