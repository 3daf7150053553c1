#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "Tests/Support/ThreadEndings.h"
#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Objects/Private/ClosingCHandle.h"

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
};

TEST(PendingCancellationDeathTest, ActsAtTheNextCancellationPointAfterWhatClosesOrWaitsAsItIsLetGoOf) {
  for (const auto& [name, check] : kWaysOfLettingGo) {
    SCOPED_TRACE(name);
    EXPECT_ONLY_THE_THREAD_ENDS(check());
  }
}

}  // namespace
}  // namespace zv
