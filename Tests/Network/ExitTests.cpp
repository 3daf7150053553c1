#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Testing.h"

namespace zv {
namespace {

TEST(Exit, AProcessMayEndWhileQueuesAndTransfersAreWorking) {
  const test::CertificateAuthority authority;
  const test::ApacheServer server({.certificate = authority.issue(), .logsRequests = false});
  const std::string roots = "SSL_CERT_FILE=" + authority.rootPath();

  for (int run = 0; run < 5; ++run) {
    const auto result = test::runCommand({test::testProgram("ExitWhileBusy"), server.url()}, "", {roots});
    ASSERT_EQ(result.status, 0) << result.errors;
  }
  EXPECT_TRUE(server.has("/event.ics"));
}

}  // namespace
}  // namespace zv
