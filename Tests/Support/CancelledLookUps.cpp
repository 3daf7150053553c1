#include "Tests/Support/CancelledLookUps.h"

#include <pthread.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <tuple>

#include "Tests/Support/ProcessThreads.h"
#include "Tests/Support/Waiting.h"

namespace zv::test {
namespace {

/// Far above the resolver's time-out.
constexpr auto kResolverPatience = std::chrono::seconds(60);

std::ptrdiff_t openDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
}

/// Work on a thread of its own, which a test may cancel, and wait for with a bound.
class Run {
 public:
  explicit Run(std::function<void()> work) : _state(std::make_shared<State>(std::move(work))) {
    auto* state = new std::shared_ptr<State>(_state);
    if (pthread_create(&_thread, nullptr, &Run::main, state) != 0) {
      delete state;
      throw std::runtime_error("No thread for the test");
    }
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  /// A thread that has not ended within the bound is left running, detached.
  ~Run() {
    if (!_hasEnded) pthread_detach(_thread);
  }

  void cancel() const { pthread_cancel(_thread); }
  /// Whether the thread has ended within `patience`.
  bool endsWithin(std::chrono::seconds patience) {
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += patience.count();
    _hasEnded = pthread_timedjoin_np(_thread, nullptr, &deadline) == 0;
    return _hasEnded;
  }
  bool hasReturned() const { return _state->hasReturned; }

 private:
  struct State {
    explicit State(std::function<void()> work) : work(std::move(work)) {}
    std::function<void()> work;
    bool hasReturned = false;
  };

  static void* main(void* state) {
    const std::unique_ptr<std::shared_ptr<State>> owner(static_cast<std::shared_ptr<State>*>(state));
    (*owner)->work();
    (*owner)->hasReturned = true;
    return nullptr;
  }

  std::shared_ptr<State> _state;
  pthread_t _thread{};
  bool _hasEnded = false;
};

}  // namespace

std::string cancelDuringALookUp(SilentNameServer& nameServer, const std::function<void()>& transfer,
                                std::chrono::seconds patience) {
  nameServer.dropQueries();
  Run cancelled(transfer);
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
  Run requesting([=] { *outcome = request(); });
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
