#include "ZVFoundation/Platform/Machine/Private/PowerSource.h"
#include "ZVFoundation/Source/System/NSProcessInfo+ZVExtensions.h"

namespace zv {

bool systemUsingACAdapter(const NSProcessInfo& /*self*/) {
  return IOPSGetProvidingPowerSourceType() == kIOPSACPowerValue;
}

}  // namespace zv
