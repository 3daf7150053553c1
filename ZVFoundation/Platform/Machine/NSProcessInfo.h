#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// What the process knows of itself.
class ZV_EXPORT NSProcessInfo : public NSObject {
 public:
  static NSProcessInfo& processInfo();

  Ref<NSString> processName() const;
  int processIdentifier() const;

  /// The value of an environment variable; nil when it is unset or empty, and for a null name.
  Ref<NSString> environmentVariable(const char* name) const;
};

}  // namespace zv
