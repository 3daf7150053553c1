#pragma once

#include "ZVFoundation/Platform/URLLoading/Private/Schemes.h"

namespace zv {

/// `url` must have a scheme.
inline Ref<NSURL> URLByReplacingScheme(const NSURL& url, const Ref<NSString>& scheme) {
  const auto rest = url.absoluteString()->substringFromIndex(url.scheme()->length());
  return NSURL::URLWithString(scheme->stringByAppendingString(rest));
}

/// The "http" URL that a "webcal" one stands for; any other URL, or nil, itself.
inline Ref<NSURL> URLByResolvingWebcal(const Ref<NSURL>& url) {
  return schemeOf(url) == "webcal" ? URLByReplacingScheme(*url, "http") : url;
}

}  // namespace zv
