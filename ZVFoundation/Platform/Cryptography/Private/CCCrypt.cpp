/*
 * Encrypts or decrypts a whole data object in one call, by running a symmetric cipher over it into
 * `malloc` memory that the resulting data object then takes over. A cipher step that throws does
 * so before `result` is set, which leaves it nil.
 */
#include "ZVFoundation/Platform/Cryptography/Private/CCCrypt.h"

#include <openssl/aes.h>

#include <cstdlib>

#include "ZVFoundation/Platform/Cryptography/Private/Ciphers.h"

namespace zv {
namespace {

constexpr std::uint8_t kZeroVector[AES_BLOCK_SIZE] = {};

/// Blocks that a data object can take over.
constexpr CSSMMemoryFunctions kSystemMemory = {
    .allocate = [](size_t size, void*) { return std::malloc(size); },
    .release = [](void* block, void*) { std::free(block); },
    .reallocate = [](void* block, size_t size, void*) { return std::realloc(block, size); },
    .allocateZeroed = [](uint32_t count, size_t size, void*) { return std::calloc(count, size); },
    .reference = nullptr,
};

crypto::Key keyForAES(crypto::Bytes material) {
  crypto::Key key;
  key.header.algorithm = CSSM_ALGORITHM_AES;
  // Lets `requireUsage` pass the key for both directions.
  key.header.usage = CSSM_USAGE_ANY;
  key.material.assign(material.begin(), material.end());
  return key;
}

}  // namespace

Ref<NSData> CCCrypt(CCOperation operation, std::span<const std::uint8_t> key, const NSData& input) {
  using crypto::Operation;
  Ref<NSData> result;
  crypto::resultOf([&] {
    crypto::Output output(kSystemMemory);
    // The length of the key picks the AES variant. Encryption always adds padding, so 16 bytes of
    // input become 32.
    makeSymmetricCipher(keyForAES(key), CSSMMode::cbcWithPaddingAndIV, CSSMPadding::pkcs7, kZeroVector)
        ->runWhole(operation == CCOperation::encrypt ? Operation::encrypt : Operation::decrypt,
                   {input.bytes(), input.length()}, output);
    const CSSMData item = output.handOver();
    result = NSData::dataWithBytesNoCopy(item.bytes, item.length);
  });
  return result;
}

}  // namespace zv
