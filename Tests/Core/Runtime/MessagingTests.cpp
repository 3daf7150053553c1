#include <future>
#include <thread>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Values/NSNull.h"
#include "ZVFoundation/Platform/Values/NSSet.h"
#include "ZVFoundation/Source/Core/Runtime/NSInvocationOperation+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Runtime/NSNotificationCenter+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Runtime/NSNotificationQueue+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Runtime/NSObject+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Runtime/NSRunLoop+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Runtime/NSThread+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Runtime/ZVSelectorWrapper.h"

namespace zv {
namespace {

using Object = const Ref<NSObject>&;

class Recorder : public NSObject {
 public:
  void takeTwo(Object first, Object second) { record("%@,%@", first, second); }
  void takeThree(Object first, Object second, Object third) { record("%@,%@,%@", first, second, third); }
  void takeFour(Object a, Object b, Object c, Object d) {
    fromThread.set_value(NSString::stringWithFormat("%@,%@,%@,%@", a, b, c, d));
  }
  void takeOne(Object object) { record("%@", object); }
  void takeFlag(bool flag) { record("%d", flag); }
  void takeCount(NSUInteger count) { record("%lu", count); }
  void takeFloat(float value) { record("%g", value); }
  void hear(const Ref<NSNotification>& notification) { record("%@", notification->name()); }
  unsigned twice(unsigned value) const { return 2 * value; }
  NSRect frame() const { return {{1, 2}, {3, 4}}; }

  std::string calls;
  std::promise<Ref<NSString>> fromThread;

 private:
  template <class... Arguments>
  void record(const char* format, const Arguments&... arguments) {
    EXPECT_TRUE(NSThread::isMainThread());
    calls += NSString::stringWithFormat(format, arguments...)->UTF8String() + ' ';
  }
};

TEST(Messaging, TypedPerformsPassArgumentsAndReadResults) {
  Recorder recorder;
  EXPECT_EQ(performSelectorAndReturnUnsignedInt(&recorder, ZV_SELECTOR(Recorder, twice), 21), 42U);
  EXPECT_EQ(performSelectorAndReturnRect(&recorder, ZV_SELECTOR(Recorder, frame)), recorder.frame());
  EXPECT_TRUE(performSelectorAndReturnBool("a", ZV_SELECTOR(NSObject, isEqual), "a"));
  EXPECT_EQ(performSelectorWithUnsignedInteger("abc", ZV_SELECTOR(NSString, substringFromIndex), 1), "bc");
  EXPECT_FALSE(performSelector(&recorder, ZV_SELECTOR(Recorder, takeThree), "a", nullptr, "c"));
  EXPECT_EQ(recorder.calls, "a,(null),c ");

  const auto other = make<NSObject>();
  EXPECT_EQ(performSelectorAndReturnInt(&recorder, ZV_SELECTOR(NSObject, compare), other),
            NSOrderedDescending);
  EXPECT_EQ(other->compare(&recorder), NSOrderedDescending);
}

TEST(Messaging, CallsFromAWorkerReachTheMainThreadInOrder) {
  Recorder recorder;
  NSNotificationCenter center;
  NSNotificationQueue queue(&center);
  center.addObserver(&recorder, ZV_SELECTOR(Recorder, hear), nullptr);
  const std::jthread worker([&] {
    EXPECT_RAISES(performSelectorOnMainThreadWithBool("text", ZV_SELECTOR(Recorder, takeFlag), true, false),
                  NSInvalidArgumentException);
    performSelectorOnMainThread(&recorder, ZV_SELECTOR(Recorder, takeTwo), "a", "b", false);
    performSelectorOnMainThread(&recorder, ZV_SELECTOR(Recorder, takeThree), "a", "b", "c", false);
    performSelectorOnMainThreadWithBool(&recorder, ZV_SELECTOR(Recorder, takeFlag), true, false);
    performSelectorOnMainThreadWithUnsignedInteger(&recorder, ZV_SELECTOR(Recorder, takeCount), 7, false);
    postNotificationNameOnMainThread(&center, "posted", nullptr, true);
    EXPECT_EQ(recorder.calls, "a,b a,b,c 1 7 posted ");
    enqueueNotificationOnMainThread(&queue, NSNotification::notificationWithName("queued"), NSPostASAP,
                                    NSNotificationNoCoalescing, nullptr);
  });
  EXPECT_TRUE(test::runUntil([&] { return recorder.calls.ends_with("queued "); }));
}

TEST(Messaging, ARunLoopPerformKeepsItsTargetAndOrder) {
  auto recorder = make<Recorder>();
  const Weak<Recorder> weak = recorder;
  const auto modes = NSArray::array({NSDefaultRunLoopMode});
  performSelector(NSRunLoop::currentRunLoop(), ZV_SELECTOR(Recorder, takeFloat), recorder, 1.5F, 2, modes);
  performSelector(NSRunLoop::currentRunLoop(), ZV_SELECTOR(Recorder, takeTwo), recorder, "a", "b", 1, modes);
  recorder = nullptr;
  recorder = weak.lock();
  test::runPendingCalls();
  EXPECT_EQ(recorder->calls, "a,b 1.5 ");
}

TEST(Messaging, ADetachedThreadGetsFourObjectsWithNullAsNil) {
  const auto recorder = make<Recorder>();
  auto arguments = recorder->fromThread.get_future();
  EXPECT_EQ(test::raisedBy([&] { detachNewThreadSelector(nullptr, recorder, "a", "b", "c", "d"); }),
            "NSInvalidArgumentException: +[NSThread "
            "detachNewThreadSelector:toTarget:withObject:withObject:withObject:withObject:]: NULL selector");
  detachNewThreadSelector(ZV_SELECTOR(Recorder, takeFour), recorder, "a", nullptr, NSNull::null(), "d");
  EXPECT_EQ(arguments.get(), "a,(null),(null),d");
}

TEST(Messaging, AnInvocationOperationIsOfTheKindAskedFor) {
  struct Special : NSInvocationOperation {
    using NSInvocationOperation::NSInvocationOperation;
  };
  Recorder recorder;
  const Ref<Special> operation =
      invocationOperationWithTarget<Special>(&recorder, ZV_SELECTOR(Recorder, takeOne), nullptr);
  operation->start();
  EXPECT_EQ(recorder.calls, "(null) ");
}

TEST(Messaging, WrappersOfOneSelectorAreOneSetMember) {
  const auto wrap = ZVSelectorWrapper::wrapperWithSelector;
  EXPECT_EQ(NSSet::set({wrap(ZV_SELECTOR(Recorder, twice)), wrap(ZV_SELECTOR(Recorder, twice)),
                        wrap(ZV_SELECTOR(Recorder, frame)), "twice"})
                ->count(),
            3U);
}

TEST(Messaging, NamesTheClassOfAnAbstractMethodAndFindsItsBundle) {
  const auto recorder = make<Recorder>();
  EXPECT_EQ(
      test::raisedBy(
          [&] { requestConcreteImplementationForSelector(recorder, ZV_SELECTOR(Recorder, frame)); }),
      "NSInvalidArgumentException: Class Recorder requires a concrete implementation of the method frame");
  EXPECT_EQ(bundle(make<ZVSelectorWrapper>(nullptr))->bundleIdentifier(), "ZVFoundation");
  EXPECT_FALSE(bundle(recorder)->bundleIdentifier());
}

}  // namespace
}  // namespace zv
