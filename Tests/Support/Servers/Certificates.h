#pragma once

#include <string>
#include <vector>

#include "Tests/Support/Environment.h"

namespace zv::test {

/// A certificate with its private key. Each one made has a key of its own.
struct Certificate {
  std::string der;
  std::string pem;
  std::string keyPEM;
  /// What a server sends after it: the certificates of intermediate authorities.
  std::string intermediatesPEM = {};

  /// The one file that a server needs.
  std::string serverFile() const { return pem + intermediatesPEM + keyPEM; }
};

/// What a server's certificate says. The default is valid for every loopback host of the tests.
struct CertificateTerms {
  std::string names = "DNS:localhost,IP:127.0.0.1,IP:127.0.0.2";
  int daysLeft = 30;
  std::string usage = "serverAuth";
};

/// What an intermediate authority's certificate says. The default is a sound authority.
struct AuthorityTerms {
  std::string constraints = "critical,CA:TRUE";
  std::string keyUsage = "critical,keyCertSign";
  /// Left out when empty.
  std::string extendedKeyUsage = {};
  /// The names that it may issue for, such as "critical,permitted;DNS:example.org"; left out when empty.
  std::string nameConstraints = {};
};

Certificate selfSignedCertificate(const CertificateTerms& terms = {});

/// A new root authority, which nobody trusts until a test says so.
class CertificateAuthority {
 public:
  CertificateAuthority();

  const Certificate& root() const { return _root; }
  /// A file that holds the root's certificate, as `SSL_CERT_FILE` wants it.
  std::string rootPath() const { return _folder / "root.pem"; }

  Certificate issue(const CertificateTerms& terms = {}) const;
  Certificate issueExpired() const { return issue({.daysLeft = -1}); }
  Certificate issueWronglyNamed() const { return issue({.names = "DNS:elsewhere.invalid"}); }
  Certificate issueThroughIntermediate(const CertificateTerms& terms = {}) const {
    return issueThroughIntermediates({{}}, terms);
  }
  /// The root issues the first intermediate, and the last one issues the server's certificate.
  Certificate issueThroughIntermediates(const std::vector<AuthorityTerms>& intermediates,
                                        const CertificateTerms& terms = {}) const;
  /// A proxy certificate for the loopback address, issued by a server's certificate that this
  /// authority issued.
  Certificate issueProxy() const;

 private:
  Certificate _root;
  ScratchFolder _folder;
};

}  // namespace zv::test
