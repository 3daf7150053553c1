#pragma once

/// \file
/// Running processes by name. A process matches when its command name begins with the first 16
/// characters of `taskName`, so a short name also finds longer ones; a zombie never matches, and a nil
/// name fails an assertion. The user is the real one, not the effective one.
///
/// Each call reads the process table anew, and says so on the standard error when it cannot.

#include <sys/types.h>

#include "ZVFoundation/Platform/Values/NSIndexSet.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

inline constexpr pid_t ZVNoSuchProcess = -1;
inline constexpr pid_t ZVProcessTableUnreadable = -2;

/// The lowest identifier that matches, or one of the two constants above.
ZV_EXPORT pid_t processIdentifierOfTaskWithName(const Ref<NSString>& taskName);
ZV_EXPORT pid_t processIdentifierOfTaskWithName(const Ref<NSString>& taskName, uid_t userID);
ZV_EXPORT pid_t processIdentifierOfTaskWithName(const Ref<NSString>& taskName, bool checkUserIDToo,
                                                uid_t userID);

/// Nil, or 0, when the table cannot be read.
ZV_EXPORT Ref<NSMutableIndexSet> processIdentifiersOfTaskWithName(const Ref<NSString>& taskName,
                                                                  uid_t userID);
ZV_EXPORT NSUInteger numberOfRunningProcessesWithName(const Ref<NSString>& taskName, uid_t userID);

/// A zombie counts as running. An identifier below 1 fails an assertion.
ZV_EXPORT bool isProcessWithProcessIdentifierRunning(pid_t thePID);

}  // namespace zv
