#pragma once

#include "ZVFoundation/Platform/Objects/NSObject.h"
#include "ZVFoundation/Platform/Objects/Service.h"

namespace zv {

/// The level of the platform's interfaces, by which the framework chooses between an older and a
/// newer way of doing a thing. This platform layer offers all the newer ways.
class ZV_EXPORT SystemVersion : public NSObject {
 public:
  static ServiceSlot<SystemVersion>& slot();
  static std::uint32_t current() { return slot().get()->number(); }

  /// One hexadecimal digit for each decimal one: 0x1068 is level 10.6.8.
  virtual std::uint32_t number() const;
};

}  // namespace zv
