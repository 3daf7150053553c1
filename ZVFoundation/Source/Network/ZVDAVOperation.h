#pragma once

#include <cstdint>

namespace zv {

/// What a `ZVDAVRunner` does with its request.
enum class ZVDAVOperation : std::int32_t {
  serverOptions = 0,
  reserved = 1,
  makeCollection = 2,
  deleteResource = 3,
  makeCalendar = 4,
  findProperties = 5,
  patchProperties = 6,
  report = 7,
  fetch = 8,
};

}  // namespace zv
