#include <gmock/gmock.h>

#include <csignal>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Tests/Support/Testing.h"
#include "Tests/Support/ThreadEndings.h"
#include "ZVFoundation/Platform/Cryptography/Private/Library.h"
#include "ZVFoundation/Platform/Formats/Private/XMLParsing.h"
#include "ZVFoundation/Source/Core/Collections/ZVDictionaryCallBacks.h"

namespace zv {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

/// An object of the host's, whose `hash` and `isEqual` run `work`.
struct HostObject : NSObject {
  explicit HostObject(void (*work)()) : work(work) {}
  NSUInteger hash() const override {
    work();
    return 1;
  }
  bool isEqual(const Ref<NSObject>&) const override {
    work();
    return true;
  }

  void (*work)();
};

/// Runs `work` as each element starts.
struct HostReader : XMLContentHandler {
  explicit HostReader(void (*work)()) : work(work) {}
  void startElement(int, std::string_view, std::string_view) override { work(); }
  void endElement(int) override {}
  void characters(std::string_view) override {}

  void (*work)();
};

/// A call that nothing may leave, neither an exception nor the end of its thread, with `work` inside
/// it; what it gave, as text.
struct Boundary {
  const char* name;
  std::string (*run)(void (*work)());
  /// What it gives, and the line that it logs, if any, when `work` raises a foreign exception.
  std::string gives;
  const char* logs;
};

const Boundary kBoundaries[] = {
    {"a dictionary's hash",
     [](void (*work)()) -> std::string {
       const HostObject object(work);
       return std::to_string(ZVNSObjectDictionaryHash(&object));
     },
     "0", "An exception was raised in a dictionary callback: A foreign exception, raised outside C++"},
    {"a dictionary's isEqual",
     [](void (*work)()) -> std::string {
       const HostObject object(work);
       return ZVNSObjectDictionaryEqual(&object, Ref<NSObject>("other").get()) ? "true" : "false";
     },
     "false", "An exception was raised in a dictionary callback: A foreign exception, raised outside C++"},
    {"a reader of XML",
     [](void (*work)()) -> std::string {
       HostReader reader(work);
       Ref<NSError> error;
       const bool isRead = parseXMLContent(NSData::dataWithBytes(std::string("<a><b/></a>")), reader, &error);
       return isRead ? "read" : error->localizedDescription()->UTF8String();
     },
     "A foreign exception was raised while the document was read.",
     "An exception was raised while a document was read: A foreign exception, raised outside C++"},
    {"a call of the cryptographic provider",
     [](void (*work)()) { return std::to_string(crypto::resultOf(work)); },
     std::to_string(CSSM_ERROR_INTERNAL), nullptr},
};

TEST(CallsThatNothingMayLeaveDeathTest, AThreadEndedInsideOneEndsTheProcessAndTheLogSaysWhy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& boundary : kBoundaries) {
    for (const auto& [ending, end] : test::kThreadEndings) {
      SCOPED_TRACE(std::string(ending) + " in " + boundary.name);
      EXPECT_EXIT(std::thread([&] { boundary.run(end); }).join(), ::testing::KilledBySignal(SIGABRT),
                  AllOf(HasSubstr("ended (by pthread_exit or a cancellation) inside"),
                        HasSubstr("which cannot be left that way; the process ends"),
                        Not(HasSubstr("foreign exception"))));
    }
  }
}

TEST(CallsThatNothingMayLeave, GiveTheirFailureForAForeignExceptionAndFreeIt) {
  for (const auto& boundary : kBoundaries) {
    SCOPED_TRACE(boundary.name);
    const test::CapturedLog log;
    const int freedBefore = test::foreignExceptionsFreed;
    EXPECT_EQ(boundary.run(test::raiseForeignException), boundary.gives);
    EXPECT_EQ(log.entries(),
              boundary.logs ? std::vector<std::string>{boundary.logs} : std::vector<std::string>{});
    // The call's own handler frees it, before the call returns.
    EXPECT_EQ(test::foreignExceptionsFreed, freedBefore + 1);
  }
}

}  // namespace
}  // namespace zv
