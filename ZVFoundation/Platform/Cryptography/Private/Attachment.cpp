/*
 * Turns keys into records for the caller and back. The attributes of a record decide its form: a
 * plain one carries the key's bytes, a reference carries an eight-byte handle into `_heldKeys`,
 * where the key stays until `freeKey` removes it. Both kinds of bytes lie in the caller's memory.
 */
#include "ZVFoundation/Platform/Cryptography/Private/Attachment.h"

#include <cstring>

namespace zv::crypto {
namespace {

bool isReference(const CSSMKeyHeader& header) {
  return (header.attributes & CSSM_ATTRIBUTE_RETURN_REFERENCE) != 0;
}

uint64_t handleIn(const CSSMKey& reference) {
  uint64_t handle = 0;
  const Bytes bytes = bytesOf(reference.data);
  require(bytes.size() == sizeof handle, CSSM_ERROR_INVALID_KEY);
  std::memcpy(&handle, bytes.data(), sizeof handle);
  return handle;
}

}  // namespace

CSSMData Attachment::exportBytes(Bytes bytes) const {
  Output output(_memory);
  output.append(bytes);
  return output.handOver();
}

CSSMKey Attachment::exportKey(Key key, CSSMKeyPolicy policy) {
  key.header.usage = policy.usage;
  key.header.attributes = policy.attributes;
  // Copied now, because `key` may be moved from before the record is built.
  const CSSMKeyHeader header = key.header;
  if (!isReference(header)) return {header, exportBytes(key.material)};

  const uint64_t handle = _heldKeys.add(std::make_shared<const Key>(std::move(key)));
  return {header, exportBytes({reinterpret_cast<const uint8_t*>(&handle), sizeof handle})};
}

Key Attachment::importKey(const CSSMKey& record) const {
  if (isReference(record.header)) return *_heldKeys.find(handleIn(record));
  const Bytes material = bytesOf(record.data);
  return {record.header, SecretBytes(material.begin(), material.end())};
}

void Attachment::freeKey(CSSMKey& record) {
  // The handle has to be read before the wipe destroys it. An unknown one throws here, with the
  // record still untouched.
  if (isReference(record.header)) _heldKeys.remove(handleIn(record));
  if (record.data.bytes) {
    explicit_bzero(record.data.bytes, record.data.length);
    _memory.release(record.data.bytes, _memory.reference);
  }
  record = {};
}

}  // namespace zv::crypto
