/*
 * Turns the return addresses kept in an exception into readable lines, one for each address, by
 * way of backtrace_symbols. stackTrace joins those lines and passes a nil list on as nil.
 */
#include <execinfo.h>

#include <cstdlib>
#include <vector>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Source/Core/Runtime/NSException+ZVExtensions.h"

namespace zv {
namespace {

/// The list and its strings are one block.
void freeSymbols(char** symbols) { std::free(static_cast<void*>(symbols)); }

}  // namespace

Ref<NSArray> callStackSymbolsLeopardSafe(const NSException& self) {
  if (!self.callStackReturnAddresses()) return nullptr;
  std::vector<void*> addresses;
  for (const auto& address : self.callStackReturnAddresses()) {
    addresses.push_back(reinterpret_cast<void*>(cast<NSNumber>(address)->unsignedIntegerValue()));
  }
  // An exception with an empty stack gives an empty array, which keeps it apart from the nil of a
  // missing one.
  if (addresses.empty()) return NSArray::array();

  // The list has one entry for each address and no end mark, so the count of addresses bounds the
  // copy below.
  const CHandle<char*, freeSymbols> symbols(
      backtrace_symbols(addresses.data(), static_cast<int>(addresses.size())));
  if (!symbols) return nullptr;
  return make<NSArray>(NSArray::Storage(symbols.get(), symbols.get() + addresses.size()));
}

Ref<NSString> stackTrace(const NSException& self) {
  const Ref<NSArray> symbols = callStackSymbolsLeopardSafe(self);
  return symbols ? symbols->componentsJoinedByString("\n") : nullptr;
}

}  // namespace zv
