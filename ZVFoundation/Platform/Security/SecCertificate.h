#pragma once

#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// An X.509 certificate. Immutable; certificates are equal when their encodings are.
class ZV_EXPORT SecCertificate : public NSObject {
 public:
  /// Nil unless `der` is a certificate.
  static Ref<SecCertificate> certificateWithData(const Ref<NSData>& der);

  /// The DER encoding.
  const Ref<NSData>& data() const { return _der; }
  /// The SHA-256 digest of the encoding, in lower-case hexadecimal digits.
  Ref<NSString> fingerprint() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  /// The subject, such as "CN=calendar.example.org".
  Ref<NSString> description() const override;

 private:
  explicit SecCertificate(Ref<NSData> der) : _der(std::move(der)) {}

  const Ref<NSData> _der;
};

/// What the user thinks of a certificate.
enum class CertificateStanding {
  stored,      ///< Only kept; it vouches for nothing, itself included.
  trusted,     ///< An authority, beside the system's.
  distrusted,  ///< Spoils every chain that it is in.
};

/// The folder of the user's certificates of one standing, as PEM files of any name:
/// "ZVFoundation/Certificates/Trusted" and its siblings under the XDG data folder. It need not exist.
ZV_EXPORT Ref<NSString> userCertificatesDirectory(CertificateStanding standing);

/// Files the certificate among the user's. False when it cannot be written.
ZV_EXPORT bool SecCertificateAddToKeychain(const Ref<SecCertificate>& certificate,
                                           CertificateStanding standing = CertificateStanding::stored);

}  // namespace zv
