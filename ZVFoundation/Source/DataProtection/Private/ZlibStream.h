#pragma once

#define ZLIB_CONST
#include <zlib.h>

namespace zv {

/// A zlib stream that is ended with its scope, whether or not it was ever initialised.
template <int (*End)(z_stream*)>
struct ZlibStream : z_stream {
  ZlibStream() : z_stream() {}
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;
  ~ZlibStream() { End(this); }
};

using InflateStream = ZlibStream<inflateEnd>;
using DeflateStream = ZlibStream<deflateEnd>;

}  // namespace zv
