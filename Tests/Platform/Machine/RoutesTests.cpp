/*
 * Checks reachability by address and by name, with and without a proxy.
 */
#include <netinet/in.h>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Machine/Private/Routes.h"

namespace zv {
namespace {

TEST(Routes, AHostIsReachableByARouteOrAProxy) {
  const sockaddr_in loopback{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
  EXPECT_TRUE(isReachableAtOnce(reachabilityOfAddress(reinterpret_cast<const sockaddr*>(&loopback)).value()));
  EXPECT_TRUE(isReachableAtOnce(reachabilityOfName("localhost")));
  // The result is an optional, so this demands a zero that is present, not a missing value.
  EXPECT_EQ(reachabilityOfAddress(nullptr), 0U);

  // The kernel routes nothing to a link-local address that names no interface.
  EXPECT_EQ(reachabilityOfName("fe80::1"), 0U);
  const test::ScopedVariable proxy("https_proxy", "127.0.0.1:3128");
  EXPECT_TRUE(isReachableAtOnce(reachabilityOfName("fe80::1")));
  // The proxy is still set here, yet an empty or null name stays unreachable.
  EXPECT_EQ(reachabilityOfName(""), 0U);
  EXPECT_EQ(reachabilityOfName(nullptr), 0U);
}

}  // namespace
}  // namespace zv
