#include "ZVFoundation/Platform/Machine/SystemRoot.h"

#include "ZVFoundation/Platform/Objects/Immortal.h"

namespace zv {

ServiceSlot<SystemRoot>& SystemRoot::slot() {
  static Immortal<ServiceSlot<SystemRoot>> slot(make<SystemRoot>());
  return *slot;
}

std::filesystem::path SystemRoot::path() const { return "/"; }

}  // namespace zv
