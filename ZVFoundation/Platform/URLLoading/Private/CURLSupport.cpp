#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"

#include <openssl/ssl.h>

#include <new>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Security/Private/X509Support.h"
#include "ZVFoundation/Platform/Security/SecTrust.h"
#include "ZVFoundation/Platform/URLLoading/NSURLRequest.h"
#include "ZVFoundation/Platform/URLLoading/ProxySettings.h"

namespace zv {
namespace {

int verifyWithSystemTrust(X509_STORE_CTX* store, void* easy) try {
  const auto host = currentHost(easy);
  return concludeVerification(store, NSURLRequest::allowsAnyHTTPSCertificateForHost(host) ||
                                         SecTrust::evaluate(presentedCertificates(store), host)->isTrusted());
} catch (...) {
  return concludeVerification(store, false);
}

CURLcode installSystemTrust(CURL* easy, void* context, void* /*unused*/) {
  SSL_CTX_set_verify(static_cast<SSL_CTX*>(context), SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(context), verifyWithSystemTrust, easy);
  return CURLE_OK;
}

}  // namespace

CURL* newEasyHandle() {
  [[maybe_unused]] static const CURLcode startUp = curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* easy = curl_easy_init();
  if (!easy) throw std::bad_alloc();
  return easy;
}

std::optional<std::string> protocolText(const Ref<NSString>& text) {
  if (!text) return std::nullopt;
  const auto units = text->characters();
  const auto isAllowed = [](unichar unit) {
    return unit < 0x80 && unit != u'\r' && unit != u'\n' && unit != 0;
  };
  if (!std::ranges::all_of(units, isAllowed)) return std::nullopt;
  return std::string(units.begin(), units.end());
}

void applyProxySettings(CURL* easy, const Ref<NSString>& scheme) {
  // The empty strings keep libcurl from reading the environment by rules of its own.
  const auto proxy = ProxySettings::proxyForScheme(scheme);
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy ? proxy->absoluteString()->UTF8String().c_str() : "");
  if (proxy) curl_easy_setopt(easy, CURLOPT_NOPROXY, "");

  // Without a tunnel an HTTP proxy would speak FTP in our place, and without TLS.
  if (scheme == "ftps") curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 1L);
  if ((scheme == "ftp" || scheme == "ftps") && !ProxySettings::usesPassiveFTP()) {
    curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
  }
}

void applySystemTrust(CURL* easy) { setTLSHook(easy, installSystemTrust, nullptr); }

void setTLSHook(CURL* easy, curl_ssl_ctx_callback hook, void* context) {
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, hook);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, context);
  curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
}

Ref<NSString> currentHost(CURL* easy) {
  char* address = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &address);

  // Only libcurl's own parser is sure to find the host that libcurl found.
  const CHandle<CURLU, curl_url_cleanup> url(curl_url());
  char* part = nullptr;
  if (!address || curl_url_set(url.get(), CURLUPART_URL, address, 0) != CURLUE_OK ||
      curl_url_get(url.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK) {
    return nullptr;
  }
  const CHandle<char, curl_free> owner(part);
  const std::string_view host = part;
  return host.starts_with('[') ? host.substr(1, host.size() - 2) : host;
}

Ref<NSArray> presentedCertificates(X509_STORE_CTX* store) {
  const auto own = certificateFromX509(X509_STORE_CTX_get0_cert(store));
  if (!own) return nullptr;

  auto certificates = NSMutableArray::array({own});
  const auto* sent = X509_STORE_CTX_get0_untrusted(store);
  for (int i = 0; i < sk_X509_num(sent); ++i) {
    if (auto certificate = certificateFromX509(sk_X509_value(sent, i))) certificates->addObject(certificate);
  }
  return certificates;
}

int concludeVerification(X509_STORE_CTX* store, bool isAccepted) {
  X509_STORE_CTX_set_error(store, isAccepted ? X509_V_OK : X509_V_ERR_CERT_UNTRUSTED);
  return isAccepted ? 1 : 0;
}

}  // namespace zv
