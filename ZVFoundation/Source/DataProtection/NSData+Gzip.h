#pragma once

/// \file
/// Compression in memory. Empty data is given back as it is, and nil as nil. Data of 4 GiB or more
/// gives nil and a warning in the log; running out of memory gives nil.

#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {

/// The gzip format, at the default level, with no file name or time.
ZV_EXPORT Ref<NSData> gzipDeflate(const Ref<NSData>& self);

/// Reads the gzip or the zlib format, and ignores whatever follows the first stream. Nil for data
/// that is damaged or cut short. The result may be a thousand times the size of the receiver.
ZV_EXPORT Ref<NSData> gzipInflate(const Ref<NSData>& self);

}  // namespace zv
