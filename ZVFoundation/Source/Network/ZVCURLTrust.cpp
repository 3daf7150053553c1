#include <mutex>
#include <unordered_map>

#include "ZVFoundation/Platform/Machine/SystemVersion.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Platform/URLLoading/Private/TLSVerification.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Source/Network/Private/ZVCURLCallbacks.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"

namespace zv {
namespace {

constexpr std::uint32_t kFirstVersionWithoutRepeatedCertificates = 0x1060;

/// The chains that passed an evaluation within the last day.
class TrustedChains {
 public:
  bool contains(const Ref<NSArray>& chain) {
    const std::lock_guard lock(_mutex);
    const auto found = _datesByChain.find(chain);
    if (found == _datesByChain.end()) return false;
    if (-found->second->timeIntervalSinceNow() < kLifetime) return true;
    _datesByChain.erase(found);
    return false;
  }

  void add(const Ref<NSArray>& chain) {
    const std::lock_guard lock(_mutex);
    _datesByChain.try_emplace(chain, NSDate::date());
  }

 private:
  static constexpr NSTimeInterval kLifetime = 24 * 60 * 60;

  std::mutex _mutex;
  std::unordered_map<Ref<NSArray>, Ref<NSDate>, ObjectHash, ObjectEqual> _datesByChain;
};

/// Holds the first delegate that it is given.
class DelegateSlot {
 public:
  Ref<ZVCURLCertificateDelegate> get() {
    const std::lock_guard lock(_mutex);
    return _delegate;
  }

  void setOnce(const Ref<ZVCURLCertificateDelegate>& delegate) {
    const std::lock_guard lock(_mutex);
    if (!_delegate) _delegate = delegate;
  }

 private:
  std::mutex _mutex;
  Ref<ZVCURLCertificateDelegate> _delegate;
};

TrustedChains& trustedChains() {
  static Immortal<TrustedChains> gTrustedCerts;
  return *gTrustedCerts;
}

DelegateSlot& globalDelegate() {
  static Immortal<DelegateSlot> ZVCURLGlobalCertDelegate;
  return *ZVCURLGlobalCertDelegate;
}

Ref<NSArray> chainOf(const Ref<NSArray>& presented) {
  const bool keepsRepeats = SystemVersion::current() < kFirstVersionWithoutRepeatedCertificates;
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
    const auto host = currentHost(transfer._curlPtr);
    if (!presented || !host) return false;

    const auto own = presented->objectAtIndex<SecCertificate>(0);
    if (isExcused(*own, host)) return true;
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
  return installVerification(sslContext, ZVCURLSSLVerify, transfer);
}

int ZVCURLSSLVerify(X509_STORE_CTX* store, void* transfer) {
  // A thread that ends here ends through libcurl's frames too.
  return handlingExceptions(
      [&] {
        return concludeVerification(store, ZVCURLVerification::accepts(*static_cast<ZVCURL*>(transfer),
                                                                       presentedCertificates(store)));
      },
      [&] { return concludeVerification(store, false); });
}

void ZVCURL::setGlobalCertificateDelegate(const Ref<ZVCURLCertificateDelegate>& delegate) {
  globalDelegate().setOnce(delegate);
}

bool ZVCURL::handleCertificateFailure() {
  // A wrong name and a changed SSH key fail with the same result, but leave no record.
  const auto certificate = std::exchange(_failedCert, nullptr);
  const auto trust = std::exchange(_failedTrust, nullptr);
  if (!certificate || !trust || std::exchange(_didAskDelegate, true)) return false;

  const auto delegate = globalDelegate().get();
  if (!delegate || !delegate->curlCertificateTrustCheckFailed(this, trust)) return false;

  SecCertificateAddToKeychain(certificate);
  excuseCertificate(*certificate, trust->host());
  performCURL();
  return true;
}

}  // namespace zv
