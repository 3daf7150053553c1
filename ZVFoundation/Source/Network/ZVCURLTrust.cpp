#include <openssl/ssl.h>

#include <mutex>
#include <set>
#include <unordered_map>

#include "ZVFoundation/Platform/Machine/SystemVersion.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Source/Network/Private/ZVCURLCallbacks.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"

namespace zv {
namespace {

constexpr std::uint32_t firstVersionWithoutRepeatedCertificates = 0x1060;

/// The chains that passed an evaluation within the last day.
class TrustedChains {
 public:
  bool contains(const Ref<NSArray>& chain) {
    const std::lock_guard lock(_mutex);
    const auto found = _datesByChain.find(chain);
    if (found == _datesByChain.end()) return false;
    if (-found->second->timeIntervalSinceNow() < lifetime) return true;
    _datesByChain.erase(found);
    return false;
  }

  void add(const Ref<NSArray>& chain) {
    const std::lock_guard lock(_mutex);
    _datesByChain.try_emplace(chain, NSDate::date());
  }

 private:
  static constexpr NSTimeInterval lifetime = 24 * 60 * 60;

  std::mutex _mutex;
  std::unordered_map<Ref<NSArray>, Ref<NSDate>, ObjectHash, ObjectEqual> _datesByChain;
};

/// The delegate, and the certificates that it has accepted, each for one host.
class DelegateDecisions {
 public:
  Ref<ZVCURLCertificateDelegate> delegate() {
    const std::lock_guard lock(_mutex);
    return _delegate;
  }

  void setDelegateOnce(const Ref<ZVCURLCertificateDelegate>& delegate) {
    const std::lock_guard lock(_mutex);
    if (!_delegate) _delegate = delegate;
  }

  bool hasAccepted(const SecCertificate& certificate, const NSString& host) {
    const std::lock_guard lock(_mutex);
    return _accepted.contains(keyFor(certificate, host));
  }

  void accept(const SecCertificate& certificate, const NSString& host) {
    const std::lock_guard lock(_mutex);
    _accepted.insert(keyFor(certificate, host));
  }

 private:
  using Key = std::pair<std::string, std::string>;

  static Key keyFor(const SecCertificate& certificate, const NSString& host) {
    return {host.lowercaseString()->UTF8String(), std::string(certificate.data()->view())};
  }

  std::mutex _mutex;
  Ref<ZVCURLCertificateDelegate> _delegate;
  std::set<Key> _accepted;
};

TrustedChains& trustedChains() {
  static Immortal<TrustedChains> gTrustedCerts;
  return *gTrustedCerts;
}

DelegateDecisions& delegateDecisions() {
  static Immortal<DelegateDecisions> decisions;
  return *decisions;
}

Ref<NSArray> chainOf(const Ref<NSArray>& presented) {
  const bool keepsRepeats = SystemVersion::current() < firstVersionWithoutRepeatedCertificates;
  auto chain = NSMutableArray::array();
  for (const auto& certificate : presented) {
    if (keepsRepeats || !chain->containsObject(certificate)) chain->addObject(certificate);
  }
  return chain;
}

bool mayBeOverruled(SecTrustResultType failure) {
  return failure != kSecTrustResultDeny && failure != kSecTrustResultFatalTrustFailure;
}

}  // namespace

struct ZVCURLVerification {
  static bool accepts(ZVCURL& transfer, const Ref<NSArray>& presented) {
    const auto host = currentHost(transfer._curlPtr.get());
    if (!presented || !host) return false;

    const auto own = presented->objectAtIndex<SecCertificate>(0);
    if (NSURLRequest::allowsAnyHTTPSCertificateForHost(host) ||
        delegateDecisions().hasAccepted(*own, *host)) {
      return true;
    }
    const auto chain = chainOf(presented);
    if (trustedChains().contains(chain)) return true;

    const auto trust = SecTrust::evaluate(chain, host);
    if (trust->isTrusted()) {
      trustedChains().add(chain);
    } else if (mayBeOverruled(trust->result())) {
      transfer.setFailedCertificate(own);
      transfer.setFailedTrust(trust);
    }
    return trust->isTrusted();
  }
};

CURLcode ZVCURLSSLCustomize(CURL* /*easy*/, void* sslContext, void* transfer) {
  SSL_CTX_set_verify(static_cast<SSL_CTX*>(sslContext), SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), ZVCURLSSLVerify, transfer);
  return CURLE_OK;
}

int ZVCURLSSLVerify(X509_STORE_CTX* store, void* transfer) try {
  return concludeVerification(
      store, ZVCURLVerification::accepts(*static_cast<ZVCURL*>(transfer), presentedCertificates(store)));
} catch (...) {
  return concludeVerification(store, false);
}

void ZVCURL::setGlobalCertificateDelegate(const Ref<ZVCURLCertificateDelegate>& delegate) {
  delegateDecisions().setDelegateOnce(delegate);
}

bool ZVCURL::handleCertificateFailure() {
  // A wrong name and a changed SSH key fail with the same result, but leave no record.
  const auto certificate = std::exchange(_failedCert, nullptr);
  const auto trust = std::exchange(_failedTrust, nullptr);
  if (!certificate || !trust || std::exchange(_didAskDelegate, true)) return false;

  const auto delegate = delegateDecisions().delegate();
  if (!delegate || !delegate->curlCertificateTrustCheckFailed(this, trust)) return false;

  SecCertificateAddToKeychain(certificate);
  delegateDecisions().accept(*certificate, *trust->host());
  performCURL();
  return true;
}

}  // namespace zv
