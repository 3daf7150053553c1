#include "ZVFoundation/Platform/Values/NSNull.h"

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

const Ref<NSNull>& NSNull::null() {
  static Immortal<Ref<NSNull>> instance(Ref<NSNull>::adopt(new NSNull));
  return *instance;
}

Ref<NSString> NSNull::description() const { return "<null>"; }

}  // namespace zv
