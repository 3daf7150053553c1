#pragma once

#include <filesystem>

#include "ZVFoundation/Platform/Objects/NSObject.h"
#include "ZVFoundation/Platform/Objects/Service.h"

namespace zv {

/// The folder under which "proc", "sys" and "etc" are read to learn about this computer.
class ZV_EXPORT SystemRoot : public NSObject {
 public:
  static ServiceSlot<SystemRoot>& slot();
  static std::filesystem::path current() { return slot().get()->path(); }

  virtual std::filesystem::path path() const;
};

}  // namespace zv
