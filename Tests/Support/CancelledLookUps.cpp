#include "Tests/Support/CancelledLookUps.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>

#include "Tests/Support/CancellableWork.h"
#include "Tests/Support/ProcessThreads.h"
#include "Tests/Support/Waiting.h"

namespace zv::test {
namespace {

/// Far above the resolver's time-out.
constexpr auto kResolverPatience = std::chrono::seconds(60);

std::ptrdiff_t openDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
}

}  // namespace

std::string cancelDuringALookUp(SilentNameServer& nameServer, const std::function<void()>& transfer,
                                std::chrono::seconds patience) {
  nameServer.dropQueries();
  CancellableWork cancelled(transfer);
  if (!nameServer.waitForQuery()) return "No name was looked up";
  cancelled.cancel();
  const auto cancellation = std::chrono::steady_clock::now();
  if (!cancelled.endsWithin(patience)) {
    const bool hasEnded = cancelled.endsWithin(kResolverPatience);
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - cancellation;
    return hasEnded ? "The cancelled thread ended only after " + std::to_string(waited.count()) + " s"
                    : "The cancelled thread did not end";
  }
  return cancelled.hasReturned() ? "The cancelled transfer returned" : "";
}

std::string outcomeOnAnotherThread(const std::function<std::string()>& request) {
  auto outcome = std::make_shared<std::string>();
  CancellableWork requesting([=] { *outcome = request(); });
  return requesting.endsWithin(kResolverPatience) ? *outcome : "The request did not end";
}

std::string afterCancellationDuringALookUp(SilentNameServer& nameServer,
                                           const std::function<void()>& transfer,
                                           const std::function<std::string()>& next,
                                           const std::string& expected,
                                           const std::function<int()>& keptByServers) {
  // A server's thread that ends a moment later is no matter; a thread that was not there is.
  const auto threads = runningThreads();
  const auto hasNewThreads = [&] { return !std::ranges::includes(threads, runningThreads()); };
  const auto ownDescriptors = [&] { return openDescriptors() - keptByServers(); };
  const std::ptrdiff_t descriptors = ownDescriptors();

  if (auto failure = cancelDuringALookUp(nameServer, transfer); !failure.empty()) return failure;
  if (const auto outcome = outcomeOnAnotherThread(next); outcome != expected)
    return "Then fetched " + outcome;

  std::ignore = waitUntil([&] { return !hasNewThreads() && ownDescriptors() <= descriptors; },
                          std::chrono::duration<double>(kResolverPatience).count());
  if (hasNewThreads()) return "A thread more was left once the resolver had given up";
  if (const auto more = ownDescriptors() - descriptors; more > 0) {
    return std::to_string(more) + " descriptors more were left once the resolver had given up";
  }
  return {};
}

}  // namespace zv::test
