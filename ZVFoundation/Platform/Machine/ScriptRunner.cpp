#include "ZVFoundation/Platform/Machine/ScriptRunner.h"

#include "ZVFoundation/Platform/Objects/Immortal.h"

namespace zv {

ServiceSlot<ScriptRunner>& ScriptRunner::slot() {
  static Immortal<ServiceSlot<ScriptRunner>> slot(make<ScriptRunner>());
  return *slot;
}

Ref<NSObject> ScriptRunner::execute(const Ref<NSString>& /*source*/) { return nullptr; }

}  // namespace zv
