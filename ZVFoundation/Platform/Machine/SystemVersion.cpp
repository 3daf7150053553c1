#include "ZVFoundation/Platform/Machine/SystemVersion.h"

#include "ZVFoundation/Platform/Objects/Immortal.h"

namespace zv {

ServiceSlot<SystemVersion>& SystemVersion::slot() {
  static Immortal<ServiceSlot<SystemVersion>> slot(make<SystemVersion>());
  return *slot;
}

std::uint32_t SystemVersion::number() const {
  constexpr std::uint32_t kLevelOfThisLayer = 0x1068;
  return kLevelOfThisLayer;
}

}  // namespace zv
