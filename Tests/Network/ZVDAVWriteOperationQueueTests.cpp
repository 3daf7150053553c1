/*
 * Checks how the shared write queue sends, orders, cancels and reports WebDAV writes. The
 * fixture's write() queues an operation with a recorder as its delegate, and finishWrites(url)
 * waits for the queue of that URL's parent folder, so it has to come before the recorded outcomes
 * are read. Where a test depends on writes still waiting, it blocks the queue with HeldQueue or
 * makes the server withhold its reply.
 */
#include <set>
#include <thread>

#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Servers/ScriptedServer.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/Transfers.h"
#include "Tests/Support/Writes.h"

namespace zv {
namespace {

using enum ZVDAVWriteType;
using test::Reply;
using test::toURL;

// Each test gets a new recorder, but the queue is one shared object, so a write left unfinished
// would carry over into the next test.
class WriteQueue : public ::testing::Test {
 protected:
  // Passes the URL's path as the represented object, which lets a test check that it comes back
  // unchanged with the outcome.
  void write(ZVDAVWriteType type, const Ref<NSURL>& url, const Ref<NSString>& body = nullptr) {
    _queue.doOperation(type, body, url, test::serverUser, test::serverPassword, _heard, url->path());
  }

  ZVDAVWriteOperationQueue& _queue = ZVDAVWriteOperationQueue::sharedQueue();
  Ref<test::WriteRecorder> _heard = make<test::WriteRecorder>();
};

TEST_F(WriteQueue, EachTypeSendsItsRequestAndReportsItsEntityTag) {
  // The one reply serves every case. It always carries an entity tag, so a null tag in the table
  // means that the queue does not report it: a plain MKCOL and a DELETE have none, while a MKCOL
  // with a body does.
  const test::ScriptedServer server({Reply::withStatus(200, "", {"ETag: \"7\"", "DAV: 1, extended-mkcol"})});
  const auto url = toURL(server.url("/home/a"));
  const struct {
    ZVDAVWriteType type;
    const char* body;
    const char* method;
    const char* entityTag;
  } cases[] = {
      {setProperties, "<set/>", "PROPPATCH", "\"7\""}, {createDirectory, "<make/>", "MKCOL", "\"7\""},
      {createDirectory, nullptr, "MKCOL", nullptr},    {makeCalendar, "<make/>", "MKCALENDAR", "\"7\""},
      {deleteFile, nullptr, "DELETE", nullptr},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.method);
    _heard->outcomes.clear();
    write(each.type, url, each.body);
    test::finishWrites(url);

    // Only the last request is compared, which leaves room for a type to send another one first.
    EXPECT_EQ(server.requests().back().method, each.method);
    EXPECT_EQ(server.requests().back().body, each.body ? each.body : "");
    ASSERT_EQ(_heard->outcomes.size(), 1u);
    const auto& outcome = _heard->outcomes[0];
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.type, each.type);
    EXPECT_EQ(outcome.entityTag, each.entityTag);
    EXPECT_EQ(outcome.url, url);
    EXPECT_EQUAL_OBJECTS(outcome.representedObject, "/home/a");
  }
}

TEST_F(WriteQueue, FailuresAreReportedInOrderAndDoNotStopTheQueue) {
  const test::ApacheServer server;
  const auto url = toURL(server.url("/basic/a"));
  write(deleteFile, url);
  write(createDirectory, url, "<make/>");
  // 7 stands for a type that the queue does not handle: it is reported as failed, with a null
  // error.
  write(static_cast<ZVDAVWriteType>(7), url);
  // Without a delegate nothing is recorded, so five writes give four outcomes, and the last of
  // these belongs to the write after this one.
  _queue.doOperation(deleteFile, nullptr, url, nullptr, nullptr, nullptr);
  write(createDirectory, url);
  test::finishWrites(url);

  const auto& outcomes = _heard->outcomes;
  ASSERT_EQ(outcomes.size(), 4u);
  EXPECT_EQ(outcomes[0].error->code(), 404);
  EXPECT_EQ(outcomes[1].error->code(), ZVDAVManagerNoExtendedMKCOLError);
  EXPECT_FALSE(outcomes[2].succeeded);
  EXPECT_EQ(outcomes[2].error, nullptr);
  // The same folder that was refused with a body is made without one, after every earlier failure.
  EXPECT_TRUE(outcomes[3].succeeded);
  EXPECT_TRUE(server.has("/basic/a"));
}

TEST_F(WriteQueue, ACollectionsWritesAndUploadsWaitForEachOtherButNotForOtherCollections) {
  const test::ScriptedServer server({Reply::withStatus(204)});
  const auto at = [&](const char* path) { return toURL(server.url(path)); };
  EXPECT_FALSE(_queue.isWritingToParentURL(at("/work/")));

  // Holds the queue of /work/, named through a child; isWritingToParentURL takes the folder
  // itself.
  test::HeldQueue held(at("/work/first"));
  write(deleteFile, at("/work/a"));
  // Creating the upload is enough to put it in line behind the delete of the same file.
  ZVURLUpload::initWithRequest(NSURLRequest::requestWithURL(at("/work/a")), make<NSData>(), nullptr, nullptr,
                               nullptr);
  // The parent of /work/old/ is /work/ despite the trailing slash, so this waits as well.
  write(createDirectory, at("/work/old/"));
  write(deleteFile, at("/home/a"));
  test::finishWrites(at("/home/a"));
  EXPECT_TRUE(_queue.isWritingToParentURL(at("/work/")));
  held.release();
  test::finishWrites(at("/work/a"));

  std::vector<std::string> seen;
  for (const auto& request : server.requests()) seen.push_back(request.method + " " + request.target);
  // /home/a was queued last but arrives first, because its folder is not held. The three for
  // /work/ follow in the order in which they were queued, with the upload in its place between the
  // writes.
  EXPECT_EQ(seen, (std::vector<std::string>{"DELETE /home/a", "DELETE /work/a", "PUT /work/a",
                                            "MKCOL /work/old/"}));
}

TEST_F(WriteQueue, CancellingAParentDropsWhatWaitsAndLetsTheRunningWriteEnd) {
  std::promise<void> cancelled;
  const test::ScriptedServer server(
      [hasCancelled = cancelled.get_future().share()](const test::HTTPRequest&) {
        hasCancelled.wait();
        return Reply::withStatus(204);
      });
  const auto at = [&](const char* path) { return toURL(server.url(path)); };
  for (const char* path : {"/work/a", "/work/b", "/home/a", "/home/b"}) write(deleteFile, at(path));
  // One write from each folder is now running, and /work/b and /home/b are waiting. Cancelling any
  // earlier could also drop a write that is meant to be running.
  EXPECT_TRUE(test::runUntil([&] { return server.requests().size() == 2; }));
  _queue.cancelAllOperationsForParentURL(at("/work/"));
  // /home/b is a waiting file, not a parent folder, so this cancels nothing.
  _queue.cancelAllOperationsForParentURL(at("/home/b"));
  cancelled.set_value();
  // Queued after the cancellation, this write must still run.
  write(deleteFile, at("/work/c"));
  test::finishWrites(at("/work/a"));
  test::finishWrites(at("/home/a"));

  std::set<std::string> reported;
  for (const auto& outcome : _heard->outcomes) reported.insert(outcome.url->path()->UTF8String());
  // /work/b is missing, as it was dropped without a report. A set is used because the two folders
  // finish in no fixed order; the request count below rules out repeats that a set would hide.
  EXPECT_EQ(reported, (std::set<std::string>{"/work/a", "/work/c", "/home/a", "/home/b"}));
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(WriteQueue, KeepsTheDelegateAliveUntilItHasBeenTold) {
  const auto url = toURL("http://host.invalid/a");
  test::HeldQueue held(url);
  write(static_cast<ZVDAVWriteType>(7), url);
  // Gives up the fixture's own reference and keeps a weak one, so only the waiting operation can
  // keep the recorder alive. The held queue stops it from finishing before the check.
  const Weak<test::WriteRecorder> delegate = std::exchange(_heard, nullptr);
  EXPECT_NE(delegate.lock(), nullptr);
  held.release();
  test::finishWrites(url);
  EXPECT_EQ(delegate.lock(), nullptr);
}

TEST_F(WriteQueue, KeepsTheOrderOfEachOfManyThreads) {
  constexpr int kThreadCount = 8;
  constexpr int kOperationCount = 200;
  // A URL without a path has no parent, and still gets a queue.
  const auto url = toURL("http://host.invalid");
  std::vector<int> done(kThreadCount);
  // A plain int is enough only because the operations of one parent run one at a time.
  int inOrder = 0;
  {
    // The threads are joined when this scope ends, so all 1600 operations are queued before the
    // wait begins.
    std::vector<std::jthread> threads;
    for (int& doneByThread : done) {
      threads.emplace_back([&] {
        for (int i = 0; i < kOperationCount; ++i) {
          // Counts an operation if its thread's earlier ones have all run. Were number 5 to run
          // before number 4, the counter would hold 4, not 5, and the total would fall short of
          // 1600. The index is copied because the loop moves on before the operation runs.
          _queue.addOperation(make<NSInvocationOperation>([&, i] { inOrder += doneByThread++ == i; }), url);
        }
      });
    }
  }
  test::finishWrites(url);
  EXPECT_EQ(inOrder, kThreadCount * kOperationCount);
}

TEST_F(WriteQueue, RefusesNil) {
  const std::string prefix = "NSInternalInconsistencyException: Invalid parameter not satisfying: ";
  // Both arguments are null and the message names op, so op is checked before the URL.
  EXPECT_EQ(test::raisedBy([&] { _queue.addOperation(nullptr, nullptr); }), prefix + "op");
  EXPECT_EQ(
      test::raisedBy([&] { _queue.doOperation(deleteFile, nullptr, nullptr, nullptr, nullptr, _heard); }),
      prefix + "url");
}

}  // namespace
}  // namespace zv
