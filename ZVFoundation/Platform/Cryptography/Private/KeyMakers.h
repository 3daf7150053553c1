#pragma once

#include "ZVFoundation/Platform/Cryptography/Private/Context.h"
#include "ZVFoundation/Platform/Cryptography/Private/Keys.h"

namespace zv::crypto {

/// Makes key pairs for RSA, DSA and Diffie-Hellman.
class KeyPairGenerator final : public Context {
 public:
  struct Pair {
    Key publicKey;
    Key privateKey;
  };

  KeyPairGenerator(CSSMAlgorithm algorithm, uint32_t sizeInBits);

  /// Takes domain parameters that were made elsewhere. They decide the size of the keys.
  void adoptParameters(Bytes encoded);
  /// Makes domain parameters, keeps them, and gives them encoded.
  SecretBytes generateParameters();
  /// All but RSA need their parameters first.
  Pair generatePair() const;

 private:
  int checkedSize() const;

  const CSSMAlgorithm _algorithm;
  const uint32_t _sizeInBits;
  PKey _parameters;
};

/// Makes a symmetric key from a passphrase, or from a Diffie-Hellman exchange.
class KeyDeriver final : public Context {
 public:
  /// `baseKey` stands in for the derivation's own, which may be a reference.
  KeyDeriver(const CSSMDerivation& derivation, Key baseKey);

  Key derive(Bytes parameter) const;

 private:
  SecretBytes stretch(Bytes passphrase) const;
  SecretBytes exchange(Bytes peerValue) const;

  const CSSMAlgorithm _method;
  const CSSMAlgorithm _keyAlgorithm;
  const size_t _keyLength;
  const Key _baseKey;
  const uint32_t _iterations;
  std::vector<uint8_t> _salt;
};

}  // namespace zv::crypto
