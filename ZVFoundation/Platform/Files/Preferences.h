#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// \file
/// The preferences of any application, by its identifier: one property list for each, under the
/// XDG configuration folder. Any thread may call these. A change is written at once, under a lock
/// and atomically, so that two processes that set different keys lose neither. A file that cannot be
/// read is never written over; one that is read but holds no dictionary is first kept beside itself,
/// under its name and ".damaged" (then "-2" and on to "-100", when that is taken), and the log says
/// so. Bytes that one of these copies holds already are not kept again, and no copy is ever changed;
/// when all hundred names hold other bytes, the file is written over without a copy, and the log
/// says so once. Where another user could have put the file there or changed it, or where it, or the
/// library's folders that hold it, cannot be opened, whoever's they are, it reads as no preferences,
/// and the log says why, once.

/// The identifier of the preferences that every application shares.
inline constexpr const char* NSGlobalDomain = "NSGlobalDomain";

/// Nil when absent. What other processes wrote is seen after the next change or synchronisation.
ZV_EXPORT Ref<NSObject> CFPreferencesCopyAppValue(const Ref<NSString>& key,
                                                  const Ref<NSString>& applicationID);

/// A nil value removes the key. A change that cannot be written still holds within this process.
ZV_EXPORT void CFPreferencesSetAppValue(const Ref<NSString>& key, const Ref<NSObject>& value,
                                        const Ref<NSString>& applicationID);

/// Writes what is still unwritten and reads what others wrote. False when something stays unwritten.
ZV_EXPORT bool CFPreferencesAppSynchronize(const Ref<NSString>& applicationID);

}  // namespace zv
