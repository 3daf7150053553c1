#pragma once

#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// As it is written; nil for nil and for a relative reference.
inline Ref<NSString> schemeOf(const Ref<NSURL>& url) { return url ? url->scheme() : nullptr; }

inline Ref<NSString> lowercaseSchemeOf(const Ref<NSURL>& url) {
  const auto scheme = schemeOf(url);
  return scheme ? scheme->lowercaseString() : nullptr;
}

/// With or without TLS. Only lower case counts.
inline bool isHTTPScheme(const Ref<NSString>& scheme) { return scheme == "http" || scheme == "https"; }
inline bool isFTPScheme(const Ref<NSString>& scheme) { return scheme == "ftp" || scheme == "ftps"; }

}  // namespace zv
