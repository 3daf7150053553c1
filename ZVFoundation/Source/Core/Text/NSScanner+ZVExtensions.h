#pragma once

#include "ZVFoundation/Platform/Values/NSScanner.h"

namespace zv {

ZV_EXPORT bool scanCGFloat(const Ref<NSScanner>& self, CGFloat* value);

/// The text from the scan location to the end. It skips nothing and does not move the scanner.
ZV_EXPORT Ref<NSString> scanRemainderOfString(const Ref<NSScanner>& self);

/// Collects every member of `set` in the rest of the text, adjacent or not, and moves the scanner to
/// the end. False, with `scanned` untouched, when there is none.
ZV_EXPORT bool scanAllCharactersFromSet(const Ref<NSScanner>& self, const Ref<NSCharacterSet>& set,
                                        Ref<NSString>* scanned);

}  // namespace zv
