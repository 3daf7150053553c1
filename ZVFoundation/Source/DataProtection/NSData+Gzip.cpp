#include <endian.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <tuple>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Source/DataProtection/NSData+Gzip.h"
#include "ZVFoundation/Source/DataProtection/Private/ZlibStream.h"

namespace zv {
namespace {

/// The most that zlib takes, or fills, in one call.
constexpr size_t kLongestRun = std::numeric_limits<uInt>::max();
/// Bounds on the first guess at the length of the output.
constexpr size_t kSmallestGuess = 16'384;
constexpr size_t kLargestGuess = size_t{64} << 20;

constexpr int kGzipWindowBits = MAX_WBITS + 16;
constexpr int kGzipOrZlibWindowBits = MAX_WBITS + 32;
constexpr int kMemoryLevel = 8;
constexpr std::string_view kGzipMagic = "\x1F\x8B";
constexpr size_t kBestDeflateRatio = 1032;

using Block = CHandle<Bytef, free>;

void resize(Block& block, size_t size) {
  auto* const moved = static_cast<Bytef*>(std::realloc(block.get(), size));
  if (!moved) throw std::bad_alloc();
  std::ignore = block.release();
  block.reset(moved);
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
        capacity = capacity > 0 ? 2 * capacity : std::clamp(expectedLength, kSmallestGuess, kLargestGuess);
        resize(output, capacity);
      }
      stream.next_out = output.get() + stream.total_out;
      stream.avail_out = static_cast<uInt>(std::min(capacity - stream.total_out, kLongestRun));
      status = step();
    }
    if (status != Z_STREAM_END) return nullptr;
    resize(output, std::max<size_t>(stream.total_out, 1));
    return NSData::dataWithBytesNoCopy(output.release(), stream.total_out);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

/// Gzip data ends in the length of its content. That is only a guess: it may be forged, or other
/// bytes may follow the stream.
size_t guessInflatedLength(const NSData& data) {
  uint32_t stated = 0;
  if (!data.view().starts_with(kGzipMagic) || data.length() < sizeof stated) return data.length() * 3 / 2;
  data.getBytes(&stated, {data.length() - sizeof stated, sizeof stated});
  return std::min<size_t>(le32toh(stated), data.length() * kBestDeflateRatio);
}

bool checkLength(const NSData& data, const char* operation) {
  if (data.length() <= kLongestRun) return true;
  NSLog("Warning: -%s only works with data chunks smaller than 4 GB.", operation);
  return false;
}

}  // namespace

Ref<NSData> gzipDeflate(const Ref<NSData>& self) {
  if (!self || self->length() == 0) return self;
  if (!checkLength(*self, "gzipDeflate")) return nullptr;
  DeflateStream stream;
  const int status = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                                  Z_DEFAULT_STRATEGY);
  if (status != Z_OK) return nullptr;
  return runToEnd(stream, *self, self->length() / 4, [&] { return deflate(&stream, Z_FINISH); });
}

Ref<NSData> gzipInflate(const Ref<NSData>& self) {
  if (!self || self->length() == 0) return self;
  if (!checkLength(*self, "gzipInflate")) return nullptr;
  InflateStream stream;
  if (inflateInit2(&stream, kGzipOrZlibWindowBits) != Z_OK) return nullptr;
  return runToEnd(stream, *self, guessInflatedLength(*self), [&] { return inflate(&stream, Z_SYNC_FLUSH); });
}

}  // namespace zv
