#pragma once

#include <random>
#include <string>

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Collections/NSData+ZVExtensions.h"

namespace zv::test {

/// Bytes that do not compress, the same in every run.
inline std::string noise(size_t length) {
  std::mt19937 generator(length);
  std::string bytes(length, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

inline Ref<NSData> dataOf(std::string_view bytes) { return NSData::dataWithBytes(bytes); }

inline std::string hexOf(std::string_view bytes) { return hexString(dataOf(bytes))->UTF8String(); }

/// What a command that must succeed prints.
inline std::string outputOf(const std::vector<std::string>& arguments, const std::string& input = "") {
  const CommandResult result = runCommand(arguments, input);
  EXPECT_EQ(result.status, 0) << arguments[0] << ": " << result.errors;
  return result.output;
}

/// The key that the `openssl` command derives with the parameters of the file format.
inline std::string referenceKey(std::string_view password, size_t length) {
  return outputOf({"openssl", "kdf", "-binary", "-keylen", std::to_string(length), "-kdfopt", "digest:SHA1",
                   "-kdfopt", "hexpass:" + hexOf(password), "-kdfopt", "salt:Kelpmint", "-kdfopt",
                   "iter:1000", "PBKDF2"});
}

/// What the `openssl` command makes of `plaintext`, with a vector of zeros.
inline std::string referenceCiphertext(const std::string& cipher, std::string_view key,
                                       const std::string& plaintext) {
  return outputOf({"openssl", "enc", "-provider", "default", "-provider", "legacy", "-" + cipher, "-K",
                   hexOf(key), "-iv", std::string(32, '0')},
                  plaintext);
}

}  // namespace zv::test
