#include <dlfcn.h>
#include <fcntl.h>
#include <gmock/gmock-matchers.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Source/Core/Runtime/NSException+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Runtime/ZVDebugRecursiveLock.h"
#include "ZVFoundation/Source/Core/Runtime/ZVUUID.h"
#include "ZVFoundation/Source/Core/Runtime/ZVUtilities.h"

namespace zv {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

struct Pipe {
  Pipe() {
    int ends[2] = {-1, -1};
    EXPECT_EQ(pipe(ends), 0);
    reader = FileDescriptor(ends[0]);
    writer = FileDescriptor(ends[1]);
  }

  /// A connected pair of sockets of the type.
  explicit Pipe(int socketType) {
    int ends[2] = {-1, -1};
    EXPECT_EQ(socketpair(AF_UNIX, socketType, 0, ends), 0);
    reader = FileDescriptor(ends[0]);
    writer = FileDescriptor(ends[1]);
  }

  std::string closeAndRead() {
    writer.close();
    std::string bytes(1 << 17, '\0');
    bytes.resize(reader.read(bytes.data(), bytes.size()).value());
    return bytes;
  }

  FileDescriptor reader;
  FileDescriptor writer;
};

TEST(ZVLogf, WritesOneStampedLineToAnyDescriptorNumber) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  Pipe pipe;
  pipe.writer = FileDescriptor(fcntl(pipe.writer.get(), F_DUPFD, 1500));
  Pipe socket(SOCK_STREAM);
  const test::ScratchFolder folder;
  const auto file = FileDescriptor::open(folder / "log", O_WRONLY | O_CREAT);
  for (const int descriptor : {pipe.writer.get(), socket.writer.get(), file.get()}) {
    ZVLogf(descriptor, "%@ and %d", "é", 2);
  }
  for (const std::string& written :
       {pipe.closeAndRead(), socket.closeAndRead(), test::contentsOfFile(folder / "log")}) {
    EXPECT_THAT(written, MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\\.[0-9]{3} CoreTests\\[" +
                                      std::to_string(getpid()) + "\\] é and 2\n"));
  }
}

/// Logs `message` on a thread of its own, and tells whether that returned while nobody read
/// `channel`. If it waits instead, the channel is drained until it returns, so that the test ends.
bool logsWithoutAReader(const Pipe& channel, const std::string& message) {
  std::promise<void> returned;
  const std::future<void> hasReturned = returned.get_future();
  const std::jthread logger([&] {
    ZVLogf(channel.writer.get(), "%@", message);
    returned.set_value();
  });
  const bool returnedAlone = hasReturned.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  fcntl(channel.reader.get(), F_SETFL, O_NONBLOCK);
  std::string drained(1 << 16, '\0');
  while (hasReturned.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    [[maybe_unused]] const ssize_t count = read(channel.reader.get(), drained.data(), drained.size());
  }
  return returnedAlone;
}

TEST(ZVLogf, NeverWaitsForRoomAndWritesToAPipeOnlyWholeLines) {
  Pipe pipe;
  const std::string filling(static_cast<std::size_t>(fcntl(pipe.writer.get(), F_GETPIPE_SZ)) - 4096, 'x');
  ASSERT_TRUE(pipe.writer.write(filling));
  Pipe socket(SOCK_STREAM);
  const int smallBuffer = 4096;
  ASSERT_EQ(setsockopt(socket.writer.get(), SOL_SOCKET, SO_SNDBUF, &smallBuffer, sizeof smallBuffer), 0);
  const std::string longMessage(100'000, 'y');
  EXPECT_TRUE(logsWithoutAReader(pipe, longMessage));
  EXPECT_TRUE(logsWithoutAReader(socket, longMessage));

  ZVLogf(pipe.writer.get(), "%@", "fits");
  const std::string held = pipe.closeAndRead();
  EXPECT_EQ(held.find_first_not_of('x'), filling.size());
  EXPECT_THAT(held.substr(std::min(held.size(), filling.size())), MatchesRegex("[^y]* fits\n"));
}

TEST(ZVLogf, DropsTheLineWhenItCannotBeWrittenAtOnce) {
  Pipe full;
  const std::string filling(static_cast<std::size_t>(fcntl(full.writer.get(), F_GETPIPE_SZ)), 'x');
  ASSERT_TRUE(full.writer.write(filling));
  Pipe broken;
  broken.reader.close();
  // The format lacks its argument, so it would raise if it were ever filled.
  for (const int descriptor : {full.writer.get(), broken.writer.get(), -1, 9999}) ZVLogf(descriptor, "%@");
  EXPECT_EQ(full.closeAndRead(), filling);
}

// Each runs in a process of its own, where a SIGPIPE that gets through shows as the status 141.
TEST(OutputWithoutAReader, IsDroppedAndTheHostLivesOnWithItsSignalsAsTheyWere) {
  const struct {
    const char* channel;
    const char* writer;
    const char* signalState;
  } cases[] = {
      {"pipe", "log", "unblocked"},
      {"socket", "log", "unblocked"},
      {"pipe", "log", "blocked"},
      {"socket", "log", "blocked"},
      {"pipe", "log", "pending"},
      {"pipe", "logf", "unblocked"},
      {"socket", "logf", "unblocked"},
      {"pipe", "short-read", "unblocked"},
      {"socket", "short-read", "unblocked"},
      {"pipe", "short-write", "unblocked"},
      {"pipe", "interfaces", "unblocked"},
      {"socket", "interfaces", "unblocked"},
      {"pipe", "process-table", "unblocked"},
      {"pipe", "log", "sent"},
      {"socket", "log", "sent"},
      {"pipe", "log", "sent-unread"},
      {"socket", "log", "sent-unread"},
      {"pipe", "log", "handler"},
      {"socket", "log", "handler"},
      {"pipe", "log", "swapped"},
  };
  for (const auto& [channel, writer, signalState] : cases) {
    SCOPED_TRACE(std::string(channel) + " " + writer + " " + signalState);
    EXPECT_EQ(
        test::runCommand({test::testProgram("WriteWithoutReader"), channel, writer, signalState}).status, 0);
  }
}

TEST(ZVTemporaryDirectory, FallsBackToAPrivateFolderWhenTheUsersOwnIsUnusable) {
  const std::string own = NSTemporaryDirectory()->UTF8String();
  EXPECT_EQ(ZVTemporaryDirectory(), own);
  std::filesystem::remove_all(own);
  std::filesystem::create_symlink("/nowhere", own);
  EXPECT_EQ(ZVTemporaryDirectory(), getenv("TMPDIR") + ("/TemporaryItems-" + std::to_string(geteuid())));
  std::filesystem::remove(own);
}

TEST(ZVThreadIDForThread, CountsFromTheMainThreadAndDoesNotFindAnEndedOne) {
  EXPECT_EQ(ZVThreadIDForThread(pthread_self()), 0U);
  std::atomic<NSUInteger> ownIndex = 0;
  std::jthread thread([&] { ownIndex = ZVThreadIDForThread(pthread_self()); });
  EXPECT_TRUE(test::runUntil([&] { return ZVThreadIDForThread(thread.native_handle()) == NSNotFound; }));
  thread.join();
  EXPECT_GT(ownIndex, 0U);
  EXPECT_LT(ownIndex, NSNotFound);
}

TEST(ZVIsImageWithPathLoaded, NeedsTheExactPath) {
  Dl_info library{};
  ASSERT_NE(dladdr(typeid(ZVUUID).name(), &library), 0);
  EXPECT_TRUE(ZVIsImageWithPathLoaded(library.dli_fname));
  EXPECT_FALSE(ZVIsImageWithPathLoaded((library.dli_fname + std::string("/")).c_str()));
  EXPECT_FALSE(ZVIsImageWithPathLoaded(""));
}

TEST(Exceptions, HaveAStackOnceRaisedOrWhenMadeToKeepOne) {
  const ZVException exception("Name", "reason");
  EXPECT_FALSE(stackTrace(exception));
  try {
    exception.raise();
  } catch (const ZVException& raised) {
    EXPECT_EQ(stackTrace(raised)->componentsSeparatedByString("\n")->count(),
              raised.callStackReturnAddresses()->count());
  }
  EXPECT_THAT(stackTrace(ZVSuperSecretDebugException("", ""))->UTF8String(), testing::HasSubstr("CoreTests"));
}

TEST(ZVDebugRecursiveLock, ReportsOnlyTheLocksStillHeldAfterContention) {
  ZVDebugRecursiveLock lock;
  std::vector<std::jthread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 100; ++j) const std::lock_guard outer(lock), inner(lock);
    });
  }
  threads.clear();

  const test::CapturedLog log;
  lock.printStatus();
  lock.lock();
  lock.printStatus();
  lock.unlock();
  EXPECT_THAT(log.entries(), ElementsAre("No stray locks detected.", "1 stray locks detected. Stack traces:",
                                         testing::HasSubstr("ZVDebugRecursiveLock")));
}

TEST(ZVUUID, IsFixedForAnObjectAndNewForEachString) {
  const std::string form = "[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}";
  const ZVUUID uuid;
  EXPECT_EQUAL_OBJECTS(uuid.string(), uuid.string());
  EXPECT_FALSE(ZVUUID::UUIDString()->isEqual(ZVUUID::UUIDString()));
  EXPECT_THAT(ZVUUID::UUIDStringWithPrefix("job")->UTF8String(), MatchesRegex("job:" + form));
  EXPECT_THAT(ZVUUID::UUIDStringWithSuffix(nullptr)->UTF8String(), MatchesRegex(form + ":\\(null\\)"));
}

}  // namespace
}  // namespace zv
