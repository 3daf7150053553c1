/*
 * Turns a message into one finished line, stamped with local time, process name and identifier,
 * and sends it to standard error. `NSLog` fills the format first, then calls the sink in the slot;
 * this one joins the whole line before writing, so the stream gets it in one call.
 */
#include "ZVFoundation/Platform/Objects/NSLog.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "ZVFoundation/Platform/Machine/Clock.h"
#include "ZVFoundation/Platform/Machine/NSProcessInfo.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/Private/SharedOutput.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

Ref<NSString> localTimeStamp() {
  const NSTimeInterval now = Clock::current()->now();
  // Floor, where a cast would truncate, keeps the milliseconds from going negative before the
  // epoch: -0.25 gives second -1 and 750 milliseconds.
  const auto seconds = static_cast<std::time_t>(std::floor(now));
  const auto milliseconds = static_cast<int>((now - std::floor(now)) * 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // `tm_year` counts from 1900 and `tm_mon` from 0: 124 and 4 print as 2024-05.
  return NSString::stringWithFormat("%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                    local.tm_sec, milliseconds);
}

}  // namespace

ServiceSlot<LogSink>& LogSink::slot() {
  static Immortal<ServiceSlot<LogSink>> slot(make<LogSink>());
  return *slot;
}

void LogSink::write(const Ref<NSString>& message) { writeToSharedStream(stderr, logLineForMessage(message)); }

std::string logLineForMessage(const Ref<NSString>& message) {
  const NSProcessInfo& process = NSProcessInfo::processInfo();
  const auto line = NSString::stringWithFormat("%@ %@[%d] %@\n", localTimeStamp(), process.processName(),
                                               process.processIdentifier(), message);
  return line->UTF8String();
}

}  // namespace zv
