#include "ZVFoundation/Platform/Scheduling/NSThread.h"

#include <unistd.h>

#include <future>
#include <thread>

#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"

namespace zv {

bool NSThread::isMainThread() { return gettid() == getpid(); }

void NSThread::detachNewThread(NSInvocation body) {
  std::thread(&NSInvocation::invoke, std::move(body)).detach();
}

void performOnMainThread(NSInvocation call, bool waitUntilDone) {
  if (!waitUntilDone) return NSRunLoop::mainRunLoop()->perform(std::move(call));
  if (NSThread::isMainThread()) return call.invoke();

  // The promise goes with the call, which ends the wait also when the call raises.
  auto promise = std::make_shared<std::promise<void>>();
  const std::future<void> done = promise->get_future();
  NSRunLoop::mainRunLoop()->perform([call = std::move(call), promise = std::move(promise)] {
    call.invoke();
    promise->set_value();
  });
  done.wait();
}

}  // namespace zv
