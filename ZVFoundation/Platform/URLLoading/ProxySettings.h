#pragma once

#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// The user-defaults key that, set to false, makes FTP active.
inline constexpr const char* ProxySettingsFTPPassive = "ProxySettingsFTPPassive";

/// The user's proxies, read anew at each call from `http_proxy`, `https_proxy`, `ftp_proxy` and
/// `all_proxy` (SOCKS). An entry is "[scheme://][user:password@]host:port"; one without a port
/// counts for nothing. There is no list of exceptions: `no_proxy` is not read.
class ZV_EXPORT ProxySettings {
 public:
  ProxySettings() = delete;

  /// The proxy for URLs of a scheme, such as "http://proxy:3128" or "socks5://proxy:1080"; nil for
  /// a direct connection. A SOCKS proxy serves every scheme, and overrides the others.
  static Ref<NSURL> proxyForScheme(const Ref<NSString>& scheme);

  static bool hasAnyProxy();
  static bool usesPassiveFTP();
};

}  // namespace zv
