#pragma once

#include "ZVFoundation/Platform/Security/SecCertificate.h"
#include "ZVFoundation/Platform/Values/NSArray.h"

namespace zv {

enum SecTrustResultType : std::uint32_t {
  kSecTrustResultInvalid = 0,                  ///< There is no certificate to evaluate.
  kSecTrustResultProceed = 1,                  ///< Trusted, on the user's word.
  kSecTrustResultConfirm = 2,                  ///< The user wants to be asked.
  kSecTrustResultDeny = 3,                     ///< The user distrusts a certificate of the chain.
  kSecTrustResultUnspecified = 4,              ///< Trusted, on the system's word.
  kSecTrustResultRecoverableTrustFailure = 5,  ///< Unknown issuer, expired, weak: the user may overrule.
  kSecTrustResultFatalTrustFailure = 6,        ///< Forged, malformed, or a broken chain.
  kSecTrustResultOtherError = 7,
};

/// The verdict on a chain of certificates for use by a TLS server. Immutable.
class ZV_EXPORT SecTrust : public NSObject {
 public:
  /// Verifies `certificates`, the server's own first, at the time of the current `Clock` against
  /// the system's roots and the user's certificates. Whether they name `host` is not examined: that
  /// is the business of the connection. While the user's distrusted certificates, or the library's
  /// folders that hold them, cannot be opened or read, whoever's they are, or another user could
  /// have changed them, every chain is denied; trusted certificates in such a state count as none.
  /// Only a data folder that is someone else's and closed to the process (root's home, given to a
  /// process that is not root) leaves both lists empty.
  static Ref<SecTrust> evaluate(const Ref<NSArray>& certificates, const Ref<NSString>& host);

  const Ref<NSArray>& certificates() const { return _certificates; }
  /// The host that showed the chain.
  const Ref<NSString>& host() const { return _host; }

  SecTrustResultType result() const { return _result; }
  bool isTrusted() const {
    return _result == kSecTrustResultProceed || _result == kSecTrustResultUnspecified;
  }
  /// What is wrong with the chain, for a person; nil when it is trusted.
  const Ref<NSString>& failureReason() const { return _failureReason; }

 private:
  SecTrust(const Ref<NSArray>& certificates, const Ref<NSString>& host);

  Ref<NSArray> _certificates;
  Ref<NSString> _host;
  SecTrustResultType _result = kSecTrustResultInvalid;
  Ref<NSString> _failureReason;
};

}  // namespace zv
