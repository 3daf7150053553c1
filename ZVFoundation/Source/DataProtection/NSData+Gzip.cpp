#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Source/DataProtection/NSData+Gzip.h"
#include "ZVFoundation/Source/DataProtection/Private/ZlibStream.h"

namespace zv {
namespace {

/// The most that zlib takes, or fills, in one call.
constexpr size_t longestRun = std::numeric_limits<uInt>::max();
/// Bounds on the first guess at the length of the output.
constexpr size_t smallestGuess = 16'384;
constexpr size_t largestGuess = size_t{64} << 20;

constexpr int gzipWindowBits = MAX_WBITS + 16;
constexpr int gzipOrZlibWindowBits = MAX_WBITS + 32;
constexpr int memoryLevel = 8;

using Block = CHandle<Bytef, free>;

void resize(Block& block, size_t size) {
  Bytef* const old = block.release();
  block.reset(static_cast<Bytef*>(std::realloc(old, size)));
  if (block) return;
  block.reset(old);
  throw std::bad_alloc();
}

/// Calls `step` until the stream ends, and gives all that it put out; nil if it stops short. The
/// buffer doubles, so that the time stays linear in the output however well the data compresses.
template <class Step>
Ref<NSData> runToEnd(z_stream& stream, const NSData& input, size_t expectedLength, Step step) {
  stream.next_in = input.bytes();
  stream.avail_in = static_cast<uInt>(input.length());
  try {
    Block output;
    size_t capacity = 0;
    int status = Z_OK;
    while (status == Z_OK) {
      if (stream.total_out == capacity) {
        capacity = capacity > 0 ? 2 * capacity : std::clamp(expectedLength, smallestGuess, largestGuess);
        resize(output, capacity);
      }
      stream.next_out = output.get() + stream.total_out;
      stream.avail_out = static_cast<uInt>(std::min(capacity - stream.total_out, longestRun));
      status = step();
    }
    if (status != Z_STREAM_END) return nullptr;
    resize(output, std::max<size_t>(stream.total_out, 1));
    return NSData::dataWithBytesNoCopy(output.release(), stream.total_out);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool checkLength(const NSData& data, const char* operation) {
  if (data.length() <= longestRun) return true;
  NSLog("Warning: -%s only works with data chunks smaller than 4 GB.", operation);
  return false;
}

}  // namespace

Ref<NSData> gzipDeflate(const Ref<NSData>& self) {
  if (!self || self->length() == 0) return self;
  if (!checkLength(*self, "gzipDeflate")) return nullptr;
  DeflateStream stream;
  const int status = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindowBits, memoryLevel,
                                  Z_DEFAULT_STRATEGY);
  if (status != Z_OK) return nullptr;
  return runToEnd(stream, *self, self->length() / 4, [&] { return deflate(&stream, Z_FINISH); });
}

Ref<NSData> gzipInflate(const Ref<NSData>& self) {
  if (!self || self->length() == 0) return self;
  if (!checkLength(*self, "gzipInflate")) return nullptr;
  InflateStream stream;
  if (inflateInit2(&stream, gzipOrZlibWindowBits) != Z_OK) return nullptr;
  return runToEnd(stream, *self, self->length() * 3 / 2, [&] { return inflate(&stream, Z_SYNC_FLUSH); });
}

}  // namespace zv
