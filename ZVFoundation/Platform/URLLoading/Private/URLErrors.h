#pragma once

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// An error with `url` under `NSURLErrorKey`. A nil URL, and a nil or empty reason, are left out.
Ref<NSError> errorForURL(const Ref<NSURL>& url, const char* domain, NSInteger code,
                         const Ref<NSString>& description, const Ref<NSString>& reason = nullptr);

}  // namespace zv
