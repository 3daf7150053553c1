#include "ZVFoundation/Platform/Security/SecTrust.h"

#include <fcntl.h>
#include <openssl/pem.h>

#include <limits>
#include <optional>
#include <vector>

#include "ZVFoundation/Platform/Files/Private/GroupVerdicts.h"
#include "ZVFoundation/Platform/Machine/Clock.h"
#include "ZVFoundation/Platform/Security/Private/CertificateFolders.h"
#include "ZVFoundation/Platform/Security/Private/X509Support.h"

namespace zv {
namespace {

using Certificates = std::vector<X509Handle>;

/// Keys and signatures must give 112 bits of security: no SHA-1, no RSA below 2048 bits.
constexpr int kSecurityLevel = 2;

struct Verdict {
  SecTrustResultType result;
  const char* reason = nullptr;
};

/// The user's certificates of one standing. Nothing when their folder, or a file in it, cannot be
/// read, or may not be (see `readOwnFolder`); `consequence` says, for the log, what the caller makes
/// of that. `verdicts` judge the groups of what is read.
std::optional<Certificates> userCertificates(CertificateStanding standing, const char* consequence,
                                             const std::shared_ptr<GroupVerdicts>& verdicts) {
  const OwnReading folder = readUserCertificatesFolder(standing, consequence, verdicts);
  if (folder.isRefused) return std::nullopt;
  Certificates certificates;
  if (!folder.isOpen()) return certificates;
  for (const std::string& name : namesInFolder(folder)) {
    // Only what is read is checked: a subfolder, a socket or a dangling link is passed over.
    const OwnReading file =
        readOwnEntry(folder, name.c_str(), O_RDONLY | O_NONBLOCK, consequence, NotRegularFiles::passOver);
    if (file.isRefused) return std::nullopt;
    if (!file.isOpen()) continue;
    const std::optional<std::string> pem = readOwnFile(file);
    if (!pem || pem->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    const CHandle<BIO, BIO_free> text(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
    if (!text) throw std::bad_alloc();
    while (X509* x509 = PEM_read_bio_X509_AUX(text.get(), nullptr, nullptr, nullptr)) {
      certificates.emplace_back(x509);
    }
  }
  return certificates;
}

bool sharesCertificate(const STACK_OF(X509) * chain, const Certificates& certificates) {
  for (int i = 0; i < sk_X509_num(chain); ++i) {
    const auto isSame = [&](const auto& x509) { return X509_cmp(x509.get(), sk_X509_value(chain, i)) == 0; };
    if (std::ranges::any_of(certificates, isSame)) return true;
  }
  return false;
}

/// What the user may not overrule: a forged, revoked or unreadable certificate, and a chain that is
/// broken as a chain. `depth` counts from the server's own certificate, 0.
bool isFatal(int error, int depth) {
  switch (error) {
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_CERT_REVOKED:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
    // An issuer that may not issue what it did, under a root that may well be trusted.
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
    case X509_V_ERR_PERMITTED_VIOLATION:
    case X509_V_ERR_EXCLUDED_VIOLATION:
    // Issued by an end entity. OpenSSL's other faults of proxies come only with this one.
    case X509_V_ERR_PROXY_CERTIFICATES_NOT_ALLOWED:
      return true;
    // An issuer that may not issue for servers; but a server's own certificate that is not meant for
    // servers is the user's to overrule.
    case X509_V_ERR_INVALID_PURPOSE:
      return depth > 0;
    default:
      return false;
  }
}

/// The fault that the verdict gives: the first one, unless a fatal one follows.
struct Fault {
  int error = X509_V_OK;
  bool isFatal = false;
};

/// Lets the verification go on after a fault, so that a mild one cannot hide a fatal one.
int noteWorstError(int isValid, X509_STORE_CTX* context) {
  Fault& worst = *static_cast<Fault*>(X509_STORE_CTX_get_app_data(context));
  const int error = X509_STORE_CTX_get_error(context);
  const bool isFatalError = isFatal(error, X509_STORE_CTX_get_error_depth(context));
  if (!isValid && (worst.error == X509_V_OK || isFatalError)) worst = {error, isFatalError};
  return 1;
}

void freeStack(STACK_OF(X509) * stack) { sk_X509_free(stack); }

Verdict verify(const Certificates& presented) {
  // The two lists are read as one, so that a group that both hold is judged once.
  const auto verdicts = std::make_shared<GroupVerdicts>();
  // Any chain might hold a certificate of a list that cannot be read.
  const auto distrusted =
      userCertificates(CertificateStanding::distrusted, "every certificate is rejected", verdicts);
  if (!distrusted) return {kSecTrustResultDeny, "the user's distrusted certificates cannot be read"};
  const auto trusted =
      userCertificates(CertificateStanding::trusted, "none of its certificates is trusted", verdicts)
          .value_or(Certificates());

  const CHandle<X509_STORE, X509_STORE_free> roots(X509_STORE_new());
  const CHandle<STACK_OF(X509), freeStack> links(sk_X509_new_null());
  const CHandle<X509_STORE_CTX, X509_STORE_CTX_free> context(X509_STORE_CTX_new());
  if (!roots || !links || !context) throw std::bad_alloc();

  X509_STORE_set_default_paths(roots.get());
  for (const auto& x509 : trusted) X509_STORE_add_cert(roots.get(), x509.get());
  for (const auto& x509 : presented) sk_X509_push(links.get(), x509.get());
  // A distrusted issuer must turn up in the chain even if the server leaves it out.
  for (const auto& x509 : *distrusted) sk_X509_push(links.get(), x509.get());

  if (!X509_STORE_CTX_init(context.get(), roots.get(), presented.front().get(), links.get()) ||
      !X509_STORE_CTX_set_default(context.get(), "ssl_server")) {
    return {kSecTrustResultOtherError, X509_verify_cert_error_string(X509_V_ERR_UNSPECIFIED)};
  }
  Fault fault;
  X509_STORE_CTX_set_app_data(context.get(), &fault);
  X509_STORE_CTX_set_verify_cb(context.get(), noteWorstError);
  X509_STORE_CTX_set_time(context.get(), 0, static_cast<time_t>(Clock::current()->now()));
  // The user may trust a certificate that is no root, such as the server's own.
  X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_PARTIAL_CHAIN);
  X509_VERIFY_PARAM_set_auth_level(X509_STORE_CTX_get0_param(context.get()), kSecurityLevel);
  if (X509_verify_cert(context.get()) <= 0 && fault.error == X509_V_OK) fault.error = X509_V_ERR_UNSPECIFIED;

  const auto* chain = X509_STORE_CTX_get0_chain(context.get());
  if (sharesCertificate(chain, *distrusted)) {
    return {kSecTrustResultDeny, X509_verify_cert_error_string(X509_V_ERR_CERT_REJECTED)};
  }
  if (fault.error != X509_V_OK) {
    return {fault.isFatal ? kSecTrustResultFatalTrustFailure : kSecTrustResultRecoverableTrustFailure,
            X509_verify_cert_error_string(fault.error)};
  }
  return {sharesCertificate(chain, trusted) ? kSecTrustResultProceed : kSecTrustResultUnspecified};
}

}  // namespace

SecTrust::SecTrust(const Ref<NSArray>& certificates, const Ref<NSString>& host)
    : _certificates(certificates ? certificates->copy() : NSArray::array()),
      _host(host ? host->copy() : nullptr) {
  const ScopedErrorMark mark;
  Certificates presented;
  for (const auto& certificate : _certificates) {
    presented.push_back(decodeX509(*cast<SecCertificate>(certificate)->data()));
  }
  const auto verdict =
      presented.empty() ? Verdict{kSecTrustResultInvalid, "no certificate"} : verify(presented);
  _result = verdict.result;
  _failureReason = verdict.reason;
}

Ref<SecTrust> SecTrust::evaluate(const Ref<NSArray>& certificates, const Ref<NSString>& host) {
  return Ref<SecTrust>::adopt(new SecTrust(certificates, host));
}

}  // namespace zv
