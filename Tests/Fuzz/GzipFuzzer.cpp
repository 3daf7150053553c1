#include <cstdlib>

#include "ZVFoundation/Source/DataProtection/NSData+Gzip.h"

/// Any bytes may be given to `gzipInflate`, and any bytes survive the round trip.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
  const auto input = zv::NSData::dataWithBytes(bytes, length);
  zv::gzipInflate(input);
  if (!input->isEqual(zv::gzipInflate(zv::gzipDeflate(input)))) std::abort();
  return 0;
}
