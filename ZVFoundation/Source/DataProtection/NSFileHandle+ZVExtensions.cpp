/*
 * Compares the current offset with the one that seeking to the end returns, then seeks back if
 * bytes remain.
 */
#include "ZVFoundation/Source/DataProtection/NSFileHandle+ZVExtensions.h"

namespace zv {

bool isAtEnd(const Ref<NSFileHandle>& self) {
  const NSUInteger offset = self->offsetInFile();
  if (offset >= self->seekToEndOfFile()) return true;
  self->seekToFileOffset(offset);
  return false;
}

}  // namespace zv
