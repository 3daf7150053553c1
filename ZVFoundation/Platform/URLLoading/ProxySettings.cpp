#include "ZVFoundation/Platform/URLLoading/ProxySettings.h"

#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Machine/NSProcessInfo.h"
#include "ZVFoundation/Platform/URLLoading/Private/Schemes.h"

namespace zv {
namespace {

struct ProxyVariable {
  const char* name;
  const char* upperCaseName;
  const char* defaultScheme;
};

// HTTP_PROXY is not read: under a web server, a request's "Proxy" header sets it.
constexpr ProxyVariable kHttpProxy{"http_proxy", nullptr, "http"};
constexpr ProxyVariable kHttpsProxy{"https_proxy", "HTTPS_PROXY", "http"};
constexpr ProxyVariable kFtpProxy{"ftp_proxy", "FTP_PROXY", "http"};
constexpr ProxyVariable kAllProxy{"all_proxy", "ALL_PROXY", "socks5"};

Ref<NSURL> proxyIn(const ProxyVariable& variable) {
  const auto& process = NSProcessInfo::processInfo();
  auto value = process.environmentVariable(variable.name);
  if (!value && variable.upperCaseName) value = process.environmentVariable(variable.upperCaseName);
  if (!value) return nullptr;

  std::string entry = value->UTF8String();
  if (entry.find("://") == std::string::npos) entry.insert(0, std::string(variable.defaultScheme) + "://");
  // Desktops write "socks" without a version, which libcurl would take for the obsolete fourth.
  if (entry.starts_with("socks:")) entry.insert(entry.find(':'), "5");
  const auto proxy = NSURL::URLWithString(entry);
  return proxy && proxy->host() && proxy->port() ? proxy : nullptr;
}

const ProxyVariable* variableForScheme(const Ref<NSString>& scheme) {
  if (scheme == "http") return &kHttpProxy;
  if (scheme == "https") return &kHttpsProxy;
  return isFTPScheme(scheme) ? &kFtpProxy : nullptr;
}

}  // namespace

Ref<NSURL> ProxySettings::proxyForScheme(const Ref<NSString>& scheme) {
  auto general = proxyIn(kAllProxy);
  if (general && general->scheme()->characters().starts_with(u"socks")) return general;

  const auto* variable = variableForScheme(scheme ? scheme->lowercaseString() : nullptr);
  if (!variable) return nullptr;
  auto own = proxyIn(*variable);
  return own ? own : general;
}

bool ProxySettings::hasAnyProxy() {
  return proxyIn(kAllProxy) || proxyIn(kHttpProxy) || proxyIn(kHttpsProxy) || proxyIn(kFtpProxy);
}

bool ProxySettings::usesPassiveFTP() {
  const auto& defaults = NSUserDefaults::standardUserDefaults();
  return !defaults.objectForKey(ProxySettingsFTPPassive) || defaults.boolForKey(ProxySettingsFTPPassive);
}

}  // namespace zv
