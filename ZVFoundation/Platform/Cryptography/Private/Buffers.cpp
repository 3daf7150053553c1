/*
 * Checks the items that come from a caller, and grows, wipes or gives up the buffer that collects
 * a result.
 */
#include "ZVFoundation/Platform/Cryptography/Private/Buffers.h"

#include <algorithm>
#include <utility>

#include "ZVFoundation/Platform/Cryptography/Private/Library.h"

namespace zv::crypto {

Bytes bytesOf(CSSMData item) {
  require(item.bytes || item.length == 0, CSSM_ERROR_INVALID_POINTER);
  return {item.bytes, item.length};
}

Output::~Output() {
  if (!_bytes) return;
  explicit_bzero(_bytes, _capacity);
  _memory.release(_bytes, _memory.reference);
}

uint8_t* Output::roomFor(size_t size) {
  if (size > _capacity - _length) {
    // Growth is exact and may move the buffer, so a pointer from an earlier call is no longer
    // good.
    _bytes = static_cast<uint8_t*>(required(_memory.reallocate(_bytes, _length + size, _memory.reference)));
    _capacity = _length + size;
  }
  return _bytes + _length;
}

void Output::append(Bytes bytes) {
  std::ranges::copy(bytes, roomFor(bytes.size()));
  advance(bytes.size());
}

CSSMData Output::handOver() noexcept {
  // A buffer without kept bytes stays here for the destructor to release.
  if (_length == 0) return {};
  _capacity = 0;
  return {std::exchange(_length, 0), std::exchange(_bytes, nullptr)};
}

}  // namespace zv::crypto
