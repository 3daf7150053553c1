#pragma once

#include <pthread.h>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// The first temporary folder that exists and is writable: the user's own, the temporary-items
/// folders, `TMPDIR`, "/var/tmp/". Failing all these it is "/tmp"; never nil.
ZV_EXPORT Ref<NSString> ZVTemporaryDirectory();

/// The thread's position among the threads of the process, oldest first. `NSNotFound` for a thread
/// that has ended; all bits set when the list cannot be read. The thread must not have been joined.
ZV_EXPORT NSUInteger ZVThreadIDForThread(pthread_t thread);

/// Writes the filled format as one line, after a time stamp and the process's name and identifier.
/// It never waits: when the descriptor is not writable at once, the line is dropped. A pipe or FIFO
/// takes the line only while it has room for all of it, and a socket takes what fits of it; both
/// are written without waiting, and without changing the flags of a descriptor that other
/// processes may share. A regular file or a terminal takes the line in one plain `write`. A pipe or
/// socket whose reader has gone takes nothing, and raises no SIGPIPE. What the descriptor stands
/// for is asked before the line is written: should another thread put a pipe or a socket that
/// nobody reads in its place after that, the plain `write` raises the host's SIGPIPE.
ZV_EXPORT void ZVLogfv(int descriptor, const Ref<NSString>& format, FormatArguments arguments);

template <class... Arguments>
void ZVLogf(int descriptor, const Ref<NSString>& format, const Arguments&... arguments) {
  ZVLogfv(descriptor, format, formatArguments(arguments...));
}

/// True when a library was loaded into the process under exactly this path.
extern "C" ZV_EXPORT bool ZVIsImageWithPathLoaded(const char* path);

}  // namespace zv
