#include "ZVFoundation/Source/Core/Runtime/ZVDebugRecursiveLock.h"

#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Source/Core/Runtime/NSException+ZVExtensions.h"

namespace zv {

void ZVDebugRecursiveLock::lock() {
  NSRecursiveLock::lock();
  const std::lock_guard guard(_stackTracesLock);
  _stackTraces.emplace_back("", "");
}

void ZVDebugRecursiveLock::unlock() {
  {
    // Before the release: afterwards, the newest record might be another thread's.
    const std::lock_guard guard(_stackTracesLock);
    checkIndex(0, _stackTraces.size());
    _stackTraces.pop_back();
  }
  NSRecursiveLock::unlock();
}

void ZVDebugRecursiveLock::printStatus() const {
  const std::lock_guard guard(_stackTracesLock);
  if (_stackTraces.empty()) return NSLog("No stray locks detected.");
  NSLog("%lu stray locks detected. Stack traces:", _stackTraces.size());
  for (const auto& record : _stackTraces) NSLog("%@", stackTrace(record));
}

}  // namespace zv
