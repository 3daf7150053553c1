/*
 * Makes throwaway keys and X.509 certificates for the test servers with OpenSSL, entirely in
 * memory. The public functions all end up in `newCertificate`, which generates a key, fills in an
 * unsigned certificate, signs it with the issuer's key or its own, and writes the result out as
 * DER and PEM strings. Issuers are handed around as those strings too, and parsed again for each
 * signature, so no OpenSSL object outlives the call that made it. An authority writes its root to
 * a file when it is constructed, and issuing changes nothing in it.
 */
#include "Tests/Support/Servers/Certificates.h"

#include <openssl/conf.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Tests/Support/Servers/Server.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"

namespace zv::test {
namespace {

using Key = CHandle<EVP_PKEY, EVP_PKEY_free>;
using X509Handle = CHandle<X509, X509_free>;
using Buffer = CHandle<BIO, BIO_free>;
using Extensions = std::vector<std::pair<int, std::string>>;

// Validity starts in the past so that an expired certificate is still well formed: with `daysLeft`
// at -1 it runs from ten days ago until yesterday.
constexpr int kDaysSinceIssue = 10;
constexpr int kAuthorityDaysLeft = 365;

// Takes a condition rather than a result because OpenSSL calls differ: most report 1 for success,
// while `X509_sign` returns the size of the signature.
void check(bool succeeded) {
  if (!succeeded) throw std::runtime_error("A test certificate could not be made");
}

template <class Write>
std::string writtenBy(Write write) {
  const Buffer buffer(BIO_new(BIO_s_mem()));
  check(write(buffer.get()) == 1);
  // `bytes` points into memory that `buffer` owns, so the returned string has to copy it before
  // the buffer is freed.
  char* bytes = nullptr;
  const long size = BIO_get_mem_data(buffer.get(), &bytes);
  return {bytes, static_cast<std::size_t>(size)};
}

template <class Handle, class Read>
Handle readPEM(const std::string& pem, Read read) {
  // The buffer reads `pem` in place without copying it, so the string must outlive the parsing.
  const Buffer buffer(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return Handle(read(buffer.get(), nullptr, nullptr, nullptr));
}

/// Names the certificate after `role`, or, with a `parentName`, after that name and `role`.
X509Handle newUnsignedCertificate(const std::string& role, int daysLeft, EVP_PKEY* key,
                                  const X509_NAME* parentName) {
  // Shared by all threads of the process, so no two certificates made in it have the same serial
  // number. The number is also part of an ordinary name, which keeps apart authorities that a
  // client looks up by subject.
  static std::atomic<long> lastSerialNumber = 0;
  const long serialNumber = ++lastSerialNumber;
  const std::string name = parentName ? role : "Test " + role + " " + std::to_string(serialNumber);

  X509Handle certificate(X509_new());
  X509_set_version(certificate.get(), X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serialNumber);
  X509_time_adj_ex(X509_getm_notBefore(certificate.get()), -kDaysSinceIssue, 0, nullptr);
  X509_time_adj_ex(X509_getm_notAfter(certificate.get()), daysLeft, 0, nullptr);
  // The parent's name has to be copied in before the common name is appended, as setting it
  // replaces the whole subject. A proxy issued by "Test server 7" thus has that common name first
  // and `role` as its last one.
  if (parentName) check(X509_set_subject_name(certificate.get(), parentName) == 1);
  X509_NAME_add_entry_by_NID(X509_get_subject_name(certificate.get()), NID_commonName, MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
  check(X509_set_pubkey(certificate.get(), key) == 1);
  return certificate;
}

// Needs the certificate's subject and public key to be set already: a self-signed certificate
// copies its issuer name from its own subject, and the "hash" key identifier is computed from the
// key. The signature comes last because it covers everything else; any later change would
// invalidate it.
void sign(X509* certificate, const Extensions& extensions, X509* issuer, EVP_PKEY* issuerKey) {
  X509_set_issuer_name(certificate, X509_get_subject_name(issuer));
  X509V3_CTX context{};
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  // Some extensions, such as a proxy's, are read only with a configuration at hand, if an empty one.
  const CHandle<CONF, NCONF_free> configuration(NCONF_new(nullptr));
  X509V3_set_nconf(&context, configuration.get());
  for (const auto& [identifier, value] : extensions) {
    const CHandle<X509_EXTENSION, X509_EXTENSION_free> extension(
        X509V3_EXT_conf_nid(nullptr, &context, identifier, value.c_str()));
    // `X509_add_ext` stores a copy, so the handle still frees its own extension. The -1 appends,
    // which keeps the order of the list.
    check(extension && X509_add_ext(certificate, extension.get(), -1) == 1);
  }
  check(X509_sign(certificate, issuerKey, EVP_sha256()) > 0);
}

/// Without an issuer, the certificate signs itself. A proxy is named after its issuer.
Certificate newCertificate(const std::string& role, int daysLeft, const Extensions& extensions,
                           const Certificate* issuer, bool isProxy = false) {
  const Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  const X509Handle issuerCertificate = issuer ? readPEM<X509Handle>(issuer->pem, PEM_read_bio_X509) : nullptr;
  // A proxy must have an issuer, as its name is read from the issuer's certificate here.
  const X509Handle certificate = newUnsignedCertificate(
      role, daysLeft, key.get(), isProxy ? X509_get_subject_name(issuerCertificate.get()) : nullptr);
  if (issuer) {
    // The parsed issuer key is a temporary that lives until `sign` has returned, which is as long
    // as it is needed.
    sign(certificate.get(), extensions, issuerCertificate.get(),
         readPEM<Key>(issuer->keyPEM, PEM_read_bio_PrivateKey).get());
  } else {
    sign(certificate.get(), extensions, certificate.get(), key.get());
  }
  return {
      .der = writtenBy([&](BIO* out) { return i2d_X509_bio(out, certificate.get()); }),
      .pem = writtenBy([&](BIO* out) { return PEM_write_bio_X509(out, certificate.get()); }),
      .keyPEM = writtenBy([&](BIO* out) {
        // Without a cipher the key is written unencrypted, so a server can load it without a
        // passphrase.
        return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
      }),
  };
}

Certificate newAuthority(const Certificate* issuer, const AuthorityTerms& terms = {}) {
  Extensions extensions = {{NID_basic_constraints, terms.constraints},
                           {NID_key_usage, terms.keyUsage},
                           {NID_subject_key_identifier, "hash"}};
  if (!terms.extendedKeyUsage.empty()) extensions.emplace_back(NID_ext_key_usage, terms.extendedKeyUsage);
  if (!terms.nameConstraints.empty()) extensions.emplace_back(NID_name_constraints, terms.nameConstraints);
  return newCertificate("authority", kAuthorityDaysLeft, extensions, issuer);
}

Certificate newServerCertificate(const CertificateTerms& terms, const Certificate* issuer) {
  return newCertificate("server", terms.daysLeft,
                        {{NID_basic_constraints, "critical,CA:FALSE"},
                         {NID_ext_key_usage, terms.usage},
                         {NID_subject_alt_name, terms.names}},
                        issuer);
}

}  // namespace

Certificate selfSignedCertificate(const CertificateTerms& terms) {
  return newServerCertificate(terms, nullptr);
}

CertificateAuthority::CertificateAuthority() : _root(newAuthority(nullptr)) {
  _folder.write("root.pem", _root.pem);
}

Certificate CertificateAuthority::issue(const CertificateTerms& terms) const {
  return newServerCertificate(terms, &_root);
}

// For intermediates A and B, the root issues A, A issues B, and B issues the server's certificate.
// An empty list makes the root the direct issuer.
Certificate CertificateAuthority::issueThroughIntermediates(const std::vector<AuthorityTerms>& intermediates,
                                                            const CertificateTerms& terms) const {
  Certificate issuer = _root;
  std::string sentAfterwards;
  for (const AuthorityTerms& intermediate : intermediates) {
    issuer = newAuthority(&issuer, intermediate);
    // Inserting in front gives B, then A: each certificate is followed by the one that issued it,
    // as TLS servers send them. The root is left out, since a client must have it already.
    sentAfterwards.insert(0, issuer.pem);
  }
  Certificate certificate = newServerCertificate(terms, &issuer);
  certificate.intermediatesPEM = sentAfterwards;
  return certificate;
}

Certificate CertificateAuthority::issueProxy() const {
  const Certificate owner = issue();
  // Named by its last common name, since a proxy may carry no other names.
  Certificate proxy = newCertificate(loopbackHost, kAuthorityDaysLeft,
                                     {{NID_basic_constraints, "critical,CA:FALSE"},
                                      {NID_ext_key_usage, "serverAuth"},
                                      {NID_proxyCertInfo, "critical,language:id-ppl-inheritAll"}},
                                     &owner, true);
  // The owner goes along as an intermediate, for a client that knows only the root needs it to
  // link the proxy to that root.
  proxy.intermediatesPEM = owner.pem;
  return proxy;
}

}  // namespace zv::test
