#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Testing.h"

namespace zv {
namespace {

TEST(Exit, AProcessMayEndWhileQueuesAndTransfersAreWorking) {
  const test::CertificateAuthority authority;
  const test::ApacheServer server({.certificate = authority.issue(), .logsRequests = false});
  const std::string roots = "SSL_CERT_FILE=" + authority.rootPath();
  // Threads are cut off in the middle of their work, so what they hold at the end says nothing of leaks.
  const std::string noLeakCheck = "LSAN_OPTIONS=detect_leaks=0";

  for (int run = 0; run < 5; ++run) {
    const auto result =
        test::runCommand({test::testProgram("ExitWhileBusy"), server.url()}, "", {roots, noLeakCheck});
    ASSERT_EQ(result.status, 0) << result.errors;
  }
  EXPECT_TRUE(server.has("/event.ics"));
}

}  // namespace
}  // namespace zv
