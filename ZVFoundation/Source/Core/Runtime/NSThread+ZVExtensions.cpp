#include "ZVFoundation/Platform/Values/NSNull.h"
#include "ZVFoundation/Source/Core/Runtime/NSObject+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Runtime/NSThread+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Runtime/ZVSelectorWrapper.h"

namespace zv {
namespace {

Ref<NSObject> nullForNil(const Ref<NSObject>& object) {
  return object ? object : Ref<NSObject>(NSNull::null());
}

Ref<NSObject> nilForNull(const Ref<NSObject>& object) { return object == NSNull::null() ? nullptr : object; }

}  // namespace

void detachNewThreadSelector(const Selector& selector, const Ref<NSObject>& target,
                             const Ref<NSObject>& first, const Ref<NSObject>& second,
                             const Ref<NSObject>& third, const Ref<NSObject>& fourth) {
  if (!selector) {
    NSException::raise(NSInvalidArgumentException, "+[NSThread %s]: NULL selector",
                       "detachNewThreadSelector:toTarget:withObject:withObject:withObject:withObject:");
  }
  selector.checkCall(target, nilForNull(first), nilForNull(second), nilForNull(third), nilForNull(fourth));
  const auto info = NSDictionary::dictionary({
      {"aSelector", ZVSelectorWrapper::wrapperWithSelector(selector)},
      {"anArgument1", nullForNil(first)},
      {"anArgument2", nullForNil(second)},
      {"anArgument3", nullForNil(third)},
      {"anArgument4", nullForNil(fourth)},
  });
  NSThread::detachNewThread([target, info] { zv_launchThreadMethodWithInfo(target, info); });
}

void zv_launchThreadMethodWithInfo(const Ref<NSObject>& self, const Ref<NSDictionary>& info) {
  const auto argument = [&](const char* key) { return nilForNull(info->objectForKey(key)); };
  const Selector selector = info->objectForKey<ZVSelectorWrapper>("aSelector")->selector();
  selector.sendTo(self, argument("anArgument1"), argument("anArgument2"), argument("anArgument3"),
                  argument("anArgument4"));
}

}  // namespace zv
