#include "ZVFoundation/Platform/Machine/Clock.h"

#include <chrono>

#include "ZVFoundation/Platform/Objects/Immortal.h"

namespace zv {
namespace {

template <class Source>
NSTimeInterval secondsOn() {
  return std::chrono::duration<NSTimeInterval>(Source::now().time_since_epoch()).count();
}

}  // namespace

ServiceSlot<Clock>& Clock::slot() {
  static Immortal<ServiceSlot<Clock>> slot(make<Clock>());
  return *slot;
}

NSTimeInterval Clock::now() const { return secondsOn<std::chrono::system_clock>(); }

NSTimeInterval Clock::uptime() const { return secondsOn<std::chrono::steady_clock>(); }

}  // namespace zv
