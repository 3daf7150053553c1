#include <thread>

#include "Tests/Support/Servers/ScriptedServer.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Collections/NSDictionary+ZVBackgroundDownload.h"

namespace zv {
namespace {

using Downloader = ZVBackgroundPropertyListDownloader;
using test::Reply;

constexpr const char* kList =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
    "<key>days</key><array><string>Monday</string></array></dict></plist>";

struct Target : NSObject {
  void didFinish(const Ref<NSURL>& givenURL, const Ref<NSObject>& object, void* contextInfo) {
    EXPECT_EQ(std::this_thread::get_id(), thread);
    EXPECT_EQ(givenURL, url);
    ++*static_cast<int*>(contextInfo);
    result = object;
  }

  const std::thread::id thread = std::this_thread::get_id();
  Ref<NSURL> url;
  Ref<NSObject> result;
};

using Begin = std::function<void(const Ref<NSURL>&, const Ref<NSObject>&, const Selector&, void*)>;

/// The result of a download, which must call its target exactly once.
Ref<NSObject> download(const std::string& url,
                       const Begin& begin = beginBackgroundDownloadOfDictionaryWithContentsOfURL<>) {
  const auto target = make<Target>();
  target->url = NSURL::URLWithString(url);
  int callCount = 0;
  begin(target->url, target, ZV_SELECTOR(Target, didFinish), &callCount);
  EXPECT_EQ(callCount, 0);
  EXPECT_TRUE(test::runUntil([&] { return callCount > 0; }));
  test::runPendingCalls();
  EXPECT_EQ(callCount, 1);
  return target->result;
}

TEST(BackgroundDownload, GivesAFreshDictionaryOfTheMutabilityAskedFor) {
  const test::ScriptedServer server({Reply::withStatus(200, kList, {"Cache-Control: max-age=3600"})});
  const auto fixed = cast<NSDictionary>(download(server.url()));
  EXPECT_EQUAL_OBJECTS(fixed, NSDictionary::dictionary({{"days", NSArray::array({"Monday"})}}));
  EXPECT_FALSE(isKindOfClass<NSMutableDictionary>(fixed));
  EXPECT_FALSE(fixed->objectForKey<NSMutableArray>("days"));

  const auto changeable = cast<NSMutableDictionary>(
      download(server.url(), beginBackgroundDownloadOfDictionaryWithContentsOfURL<NSMutableDictionary>));
  EXPECT_TRUE(changeable->objectForKey<NSMutableArray>("days"));
  EXPECT_EQ(server.requests().size(), 2U);
}

TEST(BackgroundDownload, CallsBackOnTheThreadThatStartedItWhateverTheStatus) {
  const test::ScriptedServer server({Reply::withStatus(500, kList)});
  std::thread([&] { EXPECT_TRUE(download(server.url())); }).join();
}

TEST(BackgroundDownload, RefusesAnotherClass) {
  const test::ScriptedServer server({Reply::withStatus(200, kList)});
  const test::CapturedLog log;
  EXPECT_FALSE(download(server.url(), [](const auto&... arguments) {
    Downloader::beginDownloadOfPropertyListWithURL<NSArray>(arguments..., false);
  }));
  EXPECT_TRUE(log.contains(
      "Final downloaded object is of class NSDictionary, but we wanted something like the class NSArray"));
}

TEST(BackgroundDownload, RefusesWhatIsNoPropertyList) {
  std::string bottomless = "<plist>";
  for (int depth = 0; depth < 200'000; ++depth) bottomless += "<array>";
  const Reply replies[] = {
      Reply::withStatus(404, "<html><body>Not found</body></html>"),
      Reply::withStatus(200, ""),
      Reply::withStatus(200, bottomless),
      Reply::withStatus(200, "bplist00" + std::string(64, '\xFF')),
  };
  for (const Reply& reply : replies) {
    const test::ScriptedServer server({reply});
    const test::CapturedLog log;
    EXPECT_FALSE(download(server.url()));
    EXPECT_TRUE(log.contains("Couldn't convert plist data into object: ")) << reply.bytes.substr(0, 200);
  }
}

TEST(BackgroundDownload, ReportsAFailedTransfer) {
  const test::ReservedPort closed;
  const test::ScriptedServer cut(
      {Reply::cutAfter(std::string("HTTP/1.1 200 OK\r\nContent-Length: 999\r\n\r\n") + kList)});
  for (const auto& url : {closed.url("http", "/"), cut.url(), std::string("no URL")}) {
    const test::CapturedLog log;
    EXPECT_FALSE(download(url));
    EXPECT_TRUE(log.contains("URL download failed: ")) << url;
  }
}

TEST(BackgroundDownload, TellsATargetThatHasGoneNothingAndIsFreed) {
  const test::ScriptedServer server({Reply::withStatus(200, kList)});
  int callCount = 0;
  auto downloader =
      make<Downloader>(NSURL::URLWithString(server.url()), make<Target>(), ZV_SELECTOR(Target, didFinish),
                       &callCount, Downloader::DesiredClass::of<NSDictionary>(), false);
  downloader->beginDownload();
  const Weak<Downloader> watched = std::exchange(downloader, nullptr);
  EXPECT_TRUE(test::runUntil([&] { return !watched.lock(); }));
  EXPECT_EQ(server.requests().size(), 1U);
  EXPECT_EQ(callCount, 0);
}

TEST(BackgroundDownload, RaisesAtOnceForASelectorThatDoesNotFit) {
  EXPECT_RAISES(beginBackgroundDownloadOfDictionaryWithContentsOfURL(nullptr, make<Target>(),
                                                                     ZV_SELECTOR(NSObject, hash), nullptr),
                NSInvalidArgumentException);
}

}  // namespace
}  // namespace zv
