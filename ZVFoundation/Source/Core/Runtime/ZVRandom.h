#pragma once

#include <stdint.h>

#include "ZVFoundation/Platform/Objects/Export.h"

/// \file
/// The process's one MT19937 generator, under its published names. It is not fit for secrets, and
/// has no lock: callers on several threads take turns themselves. This header compiles as C.

#ifdef __cplusplus
extern "C" {
#endif

/// Seeds the generator from the clock. It runs when the library is loaded; later calls do nothing.
ZV_EXPORT void ZVFoundationInit(void);

/// Both restart the sequence. Only the low 32 bits of a seed or key word count, and the first word
/// of `key` is read whatever `length` says.
ZV_EXPORT void init_genrand(uint64_t seed);
ZV_EXPORT void init_by_array(const uint64_t* key, int length);

ZV_EXPORT uint64_t genrand_int32(void);  ///< In [0, 2^32 - 1].
ZV_EXPORT int64_t genrand_int31(void);   ///< In [0, 2^31 - 1].
ZV_EXPORT double genrand_real1(void);    ///< In [0, 1].
ZV_EXPORT double genrand_real2(void);    ///< In [0, 1).
ZV_EXPORT double genrand_real3(void);    ///< In (0, 1).
ZV_EXPORT double genrand_res53(void);    ///< In [0, 1), with 53 bits from two draws.

#ifdef __cplusplus
}
#endif
