#pragma once

#include "ZVFoundation/Platform/Cryptography/Private/HandleTable.h"
#include "ZVFoundation/Platform/Cryptography/Private/Keys.h"

namespace zv::crypto {

/// What a provider handle stands for: the caller's memory functions, and the keys that the caller
/// holds by reference. Keys pass through it between the caller's records and the provider.
class Attachment {
 public:
  explicit Attachment(const CSSMMemoryFunctions& memory) : _memory(memory) {}

  const CSSMMemoryFunctions& memory() const { return _memory; }

  /// A copy in the caller's memory.
  CSSMData exportBytes(Bytes bytes) const;
  CSSMKey exportKey(Key key, CSSMKeyPolicy policy);
  Key importKey(const CSSMKey& record) const;
  /// Undoes `exportKey`. A cleared record is left alone.
  void freeKey(CSSMKey& record);

 private:
  const CSSMMemoryFunctions _memory;
  HandleTable<const Key, CSSM_ERROR_INVALID_KEY> _heldKeys;
};

}  // namespace zv::crypto
