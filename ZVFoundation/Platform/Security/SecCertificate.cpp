/*
 * Keeps X.509 certificates as their DER bytes and files them as PEM in the user's folders. The
 * factory parses the bytes to check them but stores only the bytes, so equality, hash and
 * fingerprint depend on the encoding alone. The subject and the PEM text take a fresh parse, which
 * relies on that first check. A certificate's standing is simply the folder that its file lies in.
 */
#include "ZVFoundation/Platform/Security/SecCertificate.h"

#include <openssl/pem.h>
#include <openssl/sha.h>

#include <array>

#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Security/Private/CertificateFolders.h"
#include "ZVFoundation/Platform/Security/Private/X509Support.h"

namespace zv {
namespace {

template <class Writer>
std::string textWrittenBy(Writer write) {
  const CHandle<BIO, BIO_free> memory(BIO_new(BIO_s_mem()));
  if (!memory) throw std::bad_alloc();
  write(memory.get());
  char* text = nullptr;
  const long length = BIO_get_mem_data(memory.get(), &text);
  // The text lies in the BIO's own memory, so it is copied before `memory` frees it.
  return length > 0 ? std::string(text, length) : std::string();
}

const char* folderOfStanding(CertificateStanding standing) {
  // Indexed by the enumerator's value, so the order must follow CertificateStanding: `trusted` is
  // 1 and gives "Trusted".
  constexpr std::array kFolders{"Stored", "Trusted", "Distrusted"};
  return kFolders.at(static_cast<std::size_t>(standing));
}

}  // namespace

Ref<SecCertificate> SecCertificate::certificateWithData(const Ref<NSData>& der) {
  const ScopedErrorMark mark;
  if (!der || !decodeX509(*der)) return nullptr;
  // The copy keeps later changes to mutable data, such as certificateFromX509 passes, out of a
  // checked certificate.
  return Ref<SecCertificate>::adopt(new SecCertificate(der->copy()));
}

Ref<NSString> SecCertificate::fingerprint() const {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(_der->bytes(), _der->length(), digest.data());
  auto digits = make<NSMutableString>();
  // Two digits a byte, so 0x0a gives "0a" and 32 bytes give 64 digits.
  for (const unsigned byte : digest) digits->appendFormat("%02x", byte);
  return digits;
}

bool SecCertificate::isEqual(const Ref<NSObject>& other) const {
  const auto certificate = cast<SecCertificate>(other);
  return certificate && _der->isEqual(certificate->_der);
}

NSUInteger SecCertificate::hash() const { return _der->hash(); }

Ref<NSString> SecCertificate::description() const {
  const auto x509 = decodeX509(*_der);
  return textWrittenBy([&](BIO* text) {
    // Without ESC_MSB, letters beyond ASCII stay as UTF-8 instead of becoming escapes.
    X509_NAME_print_ex(text, X509_get_subject_name(x509.get()), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  });
}

Ref<NSString> userCertificatesDirectory(CertificateStanding standing) {
  return userDataDirectory()
      ->stringByAppendingPathComponent("ZVFoundation/Certificates")
      ->stringByAppendingPathComponent(folderOfStanding(standing));
}

FileDescriptor openUserCertificatesFolder(CertificateStanding standing) {
  return openOwnFolder(userDataDirectory(), {"ZVFoundation", "Certificates", folderOfStanding(standing)});
}

OwnReading readUserCertificatesFolder(CertificateStanding standing, const char* consequence,
                                      std::shared_ptr<GroupVerdicts> verdicts) {
  return readOwnFolder(userDataDirectory(), {"ZVFoundation", "Certificates", folderOfStanding(standing)},
                       consequence, std::move(verdicts));
}

bool SecCertificateAddToKeychain(const Ref<SecCertificate>& certificate, CertificateStanding standing) {
  const auto folder = userCertificatesDirectory(standing);
  if (!certificate || !openUserCertificatesFolder(standing)) return false;

  const auto x509 = decodeX509(*certificate->data());
  const auto pem = textWrittenBy([&](BIO* text) { PEM_write_bio_X509(text, x509.get()); });
  // Named by its digest, a certificate filed twice under one standing takes one file. A copy under
  // another standing stays.
  const auto name = certificate->fingerprint()->stringByAppendingPathExtension("pem");
  return NSData::dataWithBytes(pem)->writeToFile(folder->stringByAppendingPathComponent(name), true);
}

}  // namespace zv
