#pragma once

/// \file
/// Whole files for callers of the cryptographic wrappers. This header compiles as C.

#include <stdint.h>

#include "ZVFoundation/Platform/Objects/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Hands out the content, which the caller frees with `free`, and gives 0. Otherwise it hands out
/// nothing and gives the `errno` value of opening, -1 when the file has no status or cannot be
/// rewound, `ENOMEM`, or `EIO` for a failed or short read and for a file of 2 GiB or more. A short
/// read is also reported on the standard output.
ZV_EXPORT int readFile(const char* path, uint8_t** bytes, uint64_t* length);

/// Replaces the content of a file; a new one is readable by its owner alone. Gives 0, the `errno`
/// value of opening or rewinding, or `EIO` for a failed or short write. A short write is also
/// reported on the standard output.
ZV_EXPORT int writeFile(const char* path, const uint8_t* bytes, uint32_t length);

#ifdef __cplusplus
}
#endif
