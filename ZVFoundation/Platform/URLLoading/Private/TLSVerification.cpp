#include "ZVFoundation/Platform/URLLoading/Private/TLSVerification.h"

#include <openssl/ssl.h>

#include <mutex>
#include <set>

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Platform/Security/Private/X509Support.h"
#include "ZVFoundation/Platform/Security/SecTrust.h"
#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"

namespace zv {
namespace {

using HostAndCertificate = std::pair<std::string, std::string>;

struct Excuses {
  std::mutex mutex;
  std::set<HostAndCertificate> pairs;
};

Excuses& excuses() {
  static Immortal<Excuses> shared;
  return *shared;
}

HostAndCertificate pairOf(const SecCertificate& certificate, const Ref<NSString>& host) {
  return {host->lowercaseString()->UTF8String(), std::string(certificate.data()->view())};
}

bool isAcceptable(const Ref<NSArray>& presented, const Ref<NSString>& host) {
  if (!presented || !host) return false;
  return isExcused(*presented->objectAtIndex<SecCertificate>(0), host) ||
         SecTrust::evaluate(presented, host)->isTrusted();
}

int verifyWithSystemTrust(X509_STORE_CTX* store, void* easy) {
  // A thread that ends here ends through libcurl's frames too.
  return handlingExceptions(
      [&] {
        return concludeVerification(store, isAcceptable(presentedCertificates(store), currentHost(easy)));
      },
      [&] { return concludeVerification(store, false); });
}

CURLcode installSystemTrust(CURL* easy, void* sslContext, void* /*unused*/) {
  return installVerification(sslContext, verifyWithSystemTrust, easy);
}

}  // namespace

void applySystemTrust(CURL* easy) { setTLSHook(easy, installSystemTrust, nullptr); }

void excuseCertificate(const SecCertificate& certificate, const Ref<NSString>& host) {
  const std::lock_guard lock(excuses().mutex);
  excuses().pairs.insert(pairOf(certificate, host));
}

bool isExcused(const SecCertificate& certificate, const Ref<NSString>& host) {
  if (NSURLRequest::allowsAnyHTTPSCertificateForHost(host)) return true;
  const std::lock_guard lock(excuses().mutex);
  return excuses().pairs.contains(pairOf(certificate, host));
}

void setTLSHook(CURL* easy, curl_ssl_ctx_callback hook, void* context) {
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, hook);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, context);
  curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
}

CURLcode installVerification(void* sslContext, int (*verify)(X509_STORE_CTX*, void*), void* context) {
  SSL_CTX_set_verify(static_cast<SSL_CTX*>(sslContext), SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), verify, context);
  return CURLE_OK;
}

Ref<NSString> currentHost(CURL* easy) {
  const char* address = infoOf<const char*>(easy, CURLINFO_EFFECTIVE_URL);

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
