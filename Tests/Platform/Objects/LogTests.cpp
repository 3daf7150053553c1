#include <sys/syscall.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/Testing.h"

namespace zv {
namespace {

constexpr int kCannotCount = 4;

// Where standard error cannot raise SIGPIPE, guarding the line against it would only cost calls.
TEST(NSLog, WritesALineThatCannotRaiseSIGPIPEWithOneCallBesideItsWrite) {
  for (const char* kind : {"file", "null", "terminal"}) {
    SCOPED_TRACE(kind);
    const test::CommandResult result = test::runCommand({test::testProgram("LogOneLine"), kind});
    if (result.status == kCannotCount) GTEST_SKIP() << "The kernel does not let a process count its calls";
    ASSERT_EQ(result.status, 0) << result.errors;
    // Every line asks for the process's identifier, which it shows.
    std::vector<long> calls;
    std::istringstream lines(result.output);
    for (long call = 0; lines >> call;) {
      if (call != SYS_getpid) calls.push_back(call);
    }
    EXPECT_EQ(std::ranges::count(calls, SYS_write), 1) << result.output;
    EXPECT_LE(calls.size(), 2U) << result.output;
  }
}

}  // namespace
}  // namespace zv
