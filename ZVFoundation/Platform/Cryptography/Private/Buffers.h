#pragma once

#include <string.h>

#include <memory>
#include <span>
#include <vector>

#include "ZVFoundation/Platform/Cryptography/Private/Provider.h"

namespace zv::crypto {

using Bytes = std::span<const uint8_t>;

/// Fails for an item that claims bytes and has none.
Bytes bytesOf(CSSMData item);

template <class T>
struct WipingAllocator {
  using value_type = T;

  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) {}

  T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
  void deallocate(T* block, size_t count) {
    explicit_bzero(block, count * sizeof(T));
    std::allocator<T>().deallocate(block, count);
  }
  bool operator==(const WipingAllocator&) const = default;
};

/// Bytes that leave no copy behind in freed memory.
using SecretBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

/// Collects a result in the caller's memory. What is never handed over is wiped and freed.
class Output {
 public:
  explicit Output(const CSSMMemoryFunctions& memory) : _memory(memory) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  /// Room for `size` more bytes, of which `advance` then keeps those that were written.
  uint8_t* roomFor(size_t size);
  void advance(size_t size) { _length += size; }
  void append(Bytes bytes);

  /// The caller owns the item's buffer.
  CSSMData handOver() noexcept;

 private:
  const CSSMMemoryFunctions& _memory;
  uint8_t* _bytes = nullptr;
  size_t _length = 0;
  size_t _capacity = 0;
};

}  // namespace zv::crypto
