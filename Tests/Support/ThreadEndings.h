#pragma once

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>
#include <unwind.h>

#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "Tests/Support/CancellableWork.h"

namespace zv::test {

/// A way for the host's code to end the thread that runs it. Both unwind the thread's stack with
/// the C library's forced unwind, which a handler may look at but must throw on.
struct ThreadEnding {
  const char* name;
  void (*end)();
};

inline constexpr ThreadEnding kThreadEndings[] = {
    {"pthread_exit", [] { pthread_exit(nullptr); }},
    {"pthread_cancel",
     [] {
       pthread_cancel(pthread_self());
       pthread_testcancel();
     }},
};

/// Makes a cancellation of the calling thread pending without acting on it, as one that the host
/// sends while the library holds cancellation off: `pthread_setcancelstate` is no cancellation point.
inline void makeCancellationPending() {
  int state = PTHREAD_CANCEL_ENABLE;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state);
  pthread_cancel(pthread_self());
  pthread_setcancelstate(state, nullptr);
}

/// On a thread of its own, runs `prepare`, then with a cancellation pending what it gave, which lets
/// go of what it made, and then reaches a cancellation point. What went wrong, or nothing: the thread
/// must end at that point, neither inside the letting go nor by returning. A destructor that acts on
/// the cancellation ends the process instead, so run it inside `EXPECT_ONLY_THE_THREAD_ENDS`.
inline std::string endingAtTheNextCancellationPointAfter(
    const std::function<std::function<void()>()>& prepare) {
  std::atomic<bool> hasLetGo = false;
  CancellableWork work([&] {
    const std::function<void()> letGo = prepare();
    makeCancellationPending();
    letGo();
    hasLetGo = true;
    pthread_testcancel();
  });
  if (!work.endsWithin(std::chrono::seconds(60))) return "The thread did not end";
  if (!hasLetGo) return "The cancellation acted while the thread let go";
  if (work.hasReturned()) return "The thread returned: the cancellation was lost";
  return {};
}

/// Ends the process with 0 when `failure` is empty, and otherwise with 1, after writing it out.
[[noreturn]] inline void exitReporting(const std::string& failure) {
  if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
  std::fflush(stderr);
  _exit(failure.empty() ? 0 : 1);
}

/// The foreign exceptions that `raiseForeignException` has raised, and those that have been freed.
inline std::atomic<int> foreignExceptionsRaised = 0;
inline std::atomic<int> foreignExceptionsFreed = 0;

/// Raises an exception as another language's runtime does, which C++ can catch only with `catch (...)`.
/// Whoever catches it frees it as its handler ends.
inline void raiseForeignException() {
  auto* exception = new _Unwind_Exception{};
  // Any class other than C++'s own marks the exception as another runtime's.
  exception->exception_class =
      std::bit_cast<std::uint64_t>(std::array{'Z', 'V', 'O', 'T', 'H', 'E', 'R', '\0'});
  exception->exception_cleanup = [](_Unwind_Reason_Code, _Unwind_Exception* freed) {
    ++foreignExceptionsFreed;
    delete freed;
  };
  ++foreignExceptionsRaised;
  _Unwind_RaiseException(exception);
  exitReporting("Nothing caught the foreign exception");
}

/// Makes GLib's criticals end the process, as `G_DEBUG=fatal-criticals` does for a host that tests
/// with it.
inline void makeGLibCriticalsFatal() {
  const GLogLevelFlags fatal = g_log_set_always_fatal(G_LOG_LEVEL_CRITICAL);
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(fatal | G_LOG_LEVEL_CRITICAL));
}

/// Runs `check` in a process of its own, which a swallowed forced unwind would end with SIGABRT, and
/// GLib's report of state that the unwind left broken with SIGTRAP. The process has threads, so it is
/// started afresh rather than forked from the test. `check` gives what went wrong, or nothing.
#define EXPECT_ONLY_THE_THREAD_ENDS(check)                                                  \
  do {                                                                                      \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                         \
    EXPECT_EXIT(                                                                            \
        {                                                                                   \
          ::zv::test::makeGLibCriticalsFatal();                                             \
          ::zv::test::exitReporting(check);                                                 \
        },                                                                                  \
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("CRITICAL **"))); \
  } while (false)

}  // namespace zv::test
