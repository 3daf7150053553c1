#pragma once

/// \file
/// Each of these gives nil for a nil bundle, as `NSBundle::mainBundle` may be, and for a nil name.

#include "ZVFoundation/Platform/Files/NSBundle.h"

namespace zv {

/// The path of "<name>.framework" among the bundle's private frameworks, whether it is there or not.
ZV_EXPORT Ref<NSString> pathForFramework(const Ref<NSBundle>& self, const Ref<NSString>& name);

/// Nil when the framework or resource is missing, or is no bundle.
ZV_EXPORT Ref<NSBundle> bundleForFramework(const Ref<NSBundle>& self, const Ref<NSString>& name);
ZV_EXPORT Ref<NSBundle> bundleForResource(const Ref<NSBundle>& self, const Ref<NSString>& name,
                                          const Ref<NSString>& type);

/// The "CFBundleName", in the user's language where the bundle has that; nil when it has none.
ZV_EXPORT Ref<NSObject> bundleName(const Ref<NSBundle>& self);

}  // namespace zv
