#pragma once

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

/// Stands for nil inside a collection, which cannot hold nil itself.
class ZV_EXPORT NSNull : public NSObject {
 public:
  static const Ref<NSNull>& null();

  Ref<NSString> description() const override;

 private:
  NSNull() = default;
};

}  // namespace zv
