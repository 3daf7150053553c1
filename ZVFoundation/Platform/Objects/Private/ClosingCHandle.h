#pragma once

#include <memory>

#include "ZVFoundation/Platform/Scheduling/Private/CancellationHeldOff.h"

namespace zv {

/// Frees with cancellation held off, for a free that closes or waits: it runs in a destructor,
/// which must not act on a cancellation, and a cancellation inside it would leave what it frees
/// half freed. A pending cancellation acts at the next cancellation point after it.
template <auto Free>
struct ClosingDeleter {
  template <class T>
  void operator()(T* pointer) const {
    const CancellationHeldOff heldOff;
    Free(pointer);
  }
};

/// As `CHandle`, for what its free closes or waits for: `ClosingCHandle<DIR, closedir>`, a libcurl
/// cleanup that closes connections, a GLib object whose last unref writes to a bus or closes a
/// descriptor. A free that only lets go of memory stays a plain `CHandle`, which costs nothing more.
template <class T, auto Free>
using ClosingCHandle = std::unique_ptr<T, ClosingDeleter<Free>>;

}  // namespace zv
