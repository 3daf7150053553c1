#pragma once

#include "ZVFoundation/Platform/Values/NSCharacterSet.h"

namespace zv {

/// The members below U+FFFF, in the collation of the user's locale.
ZV_EXPORT Ref<NSString> alphabetizedStringRepresentation(const Ref<NSCharacterSet>& self);

/// Removes the members of `other` that lie below U+FFFF.
ZV_EXPORT void minusCharacterSet(const Ref<NSMutableCharacterSet>& self, const Ref<NSCharacterSet>& other);

}  // namespace zv
