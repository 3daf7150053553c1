#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "Tests/Support/ThreadEndings.h"
#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Machine/Private/NetworkWatch.h"
#include "ZVFoundation/Platform/Objects/Private/ClosingCHandle.h"
#include "ZVFoundation/Platform/Objects/Private/SharedOutput.h"

namespace zv {
namespace {

/// Something that closes or waits as it is let go of, by a destructor or by a close that must not
/// lose what it closes.
struct LettingGo {
  const char* name;
  /// What went wrong, or nothing.
  std::string (*check)();
};

std::shared_ptr<FileDescriptor> openNull() {
  return std::make_shared<FileDescriptor>(FileDescriptor::open("/dev/null", O_RDONLY));
}

const LettingGo kWaysOfLettingGo[] = {
    {"a file descriptor that goes out of scope",
     [] {
       return test::endingAtTheNextCancellationPointAfter(
           [] { return [file = openNull()]() mutable { file.reset(); }; });
     }},
    {"a file descriptor that is closed",
     []() -> std::string {
       int number = -1;
       std::string failure = test::endingAtTheNextCancellationPointAfter([&] {
         auto file = openNull();
         number = file->get();
         return [file] { file->close(); };
       });
       if (failure.empty() && fcntl(number, F_GETFD) != -1) failure = "The descriptor was left open";
       return failure;
     }},
    // The context's last unref closes the descriptor that wakes it.
    {"a closing handle",
     [] {
       return test::endingAtTheNextCancellationPointAfter([] {
         auto context =
             std::make_shared<ClosingCHandle<GMainContext, g_main_context_unref>>(g_main_context_new());
         return [context]() mutable { context.reset(); };
       });
     }},
    {"the guard of a write into a broken pipe, which takes its signal back",
     [] {
       return test::endingAtTheNextCancellationPointAfter([] {
         std::array<int, 2> ends{};
         if (pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("No pipe for the test");
         close(ends[0]);
         auto guard = std::make_shared<QuietBrokenPipe>();
         guard->noteWrite(write(ends[1], "x", 1) < 0);
         close(ends[1]);
         return [guard]() mutable { guard.reset(); };
       });
     }},
    // Its end is handed over to the main loop, which is woken with a write.
    {"a watch of the network",
     []() -> std::string {
       auto watch = NetworkWatch::watch(NetworkWatch::Subject::ipv4Configuration, [] {});
       if (!watch) return "The kernel refused a netlink socket";
       return test::endingAtTheNextCancellationPointAfter(
           [&] { return [watch = std::exchange(watch, nullptr)]() mutable { watch = nullptr; }; });
     }},
};

TEST(PendingCancellationDeathTest, ActsAtTheNextCancellationPointAfterWhatClosesOrWaitsAsItIsLetGoOf) {
  for (const auto& [name, check] : kWaysOfLettingGo) {
    SCOPED_TRACE(name);
    EXPECT_ONLY_THE_THREAD_ENDS(check());
  }
}

}  // namespace
}  // namespace zv
