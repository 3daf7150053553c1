#pragma once

#include "ZVFoundation/Platform/Objects/Types.h"

namespace zv {

inline constexpr OSStatus errSecSuccess = 0;
/// An argument is nil, or is text with a NUL in it.
inline constexpr OSStatus errSecParam = -50;
/// No Secret Service runs, or it did not do what it was asked.
inline constexpr OSStatus errSecNotAvailable = -25291;
/// The keyring is locked, and the user did not unlock it.
inline constexpr OSStatus errSecAuthFailed = -25293;
inline constexpr OSStatus errSecItemNotFound = -25300;

}  // namespace zv
