#pragma once

#include "ZVFoundation/Platform/Objects/Service.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Runs scripts that command other applications. The desktop has no such service, so the default
/// runner fails every script.
class ZV_EXPORT ScriptRunner : public NSObject {
 public:
  static ServiceSlot<ScriptRunner>& slot();

  /// The script's result, a list as an array; nil when it cannot be compiled or its run fails.
  virtual Ref<NSObject> execute(const Ref<NSString>& source);
};

}  // namespace zv
