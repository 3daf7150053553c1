#pragma once

#include <cstdint>

namespace zv {

inline constexpr std::uint32_t kIOMessageSystemWillSleep = 0xE0000280;
inline constexpr std::uint32_t kIOMessageSystemHasPoweredOn = 0xE0000300;

using IOServiceInterestCallback = void (*)(std::uint32_t message);

/// From now on tells `callback`, on the main run loop, when logind says that the system goes to
/// sleep or has woken. Sleep never waits for it. False when there is no system bus. Any thread may
/// call.
bool IORegisterForSystemPower(IOServiceInterestCallback callback);

}  // namespace zv
