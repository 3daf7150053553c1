#pragma once

#include <cstdint>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Orders versions of the form "major.minor.point", which a status and its number may follow:
///
///     2.0d4 < 2.0a1 < 2.0b9 < 2.0fc1 = 2.0rc1 < 2 = 2.0.0 < 2.9 < 2.10
///
/// Descending when `self` is the later version. A nil `otherString` fails an assertion.
ZV_EXPORT NSComparisonResult compareVersionStrings(const Ref<NSString>& self,
                                                   const Ref<NSString>& otherString);

/// Reads the five fields of a version; a number that is absent is 0. The status is 0 for "d", 1 for
/// "a", 2 for "b", 3 for "fc" or "rc" (all in lower case only), and otherwise 4, a final release.
ZV_EXPORT void returnMajorVersion(const Ref<NSString>& self, std::int32_t* majorVersion,
                                  std::int32_t* minorVersion, std::int32_t* pointVersion,
                                  std::int32_t* productStatus, std::int32_t* developmentVersion);

}  // namespace zv
