/*
 * Adds to the scanner a reader for `CGFloat`, a look at the unread text, and a filter that gathers
 * scattered members of a set from it.
 */
#include <algorithm>
#include <iterator>

#include "ZVFoundation/Source/Core/Text/NSScanner+ZVExtensions.h"

namespace zv {

bool scanCGFloat(const Ref<NSScanner>& self, CGFloat* value) { return self->scanDouble(value); }

Ref<NSString> scanRemainderOfString(const Ref<NSScanner>& self) {
  return self->string()->substringFromIndex(self->scanLocation());
}

bool scanAllCharactersFromSet(const Ref<NSScanner>& self, const Ref<NSCharacterSet>& set,
                              Ref<NSString>* scanned) {
  std::u16string members(scanRemainderOfString(self)->characters());
  // With the decimal digits as the set, "a1b2" leaves "12".
  std::erase_if(members, [&](unichar unit) { return !set->characterIsMember(unit); });
  // The remainder must be read before this move, which happens even when nothing was found.
  self->setScanLocation(self->string()->length());
  if (members.empty()) return false;
  if (scanned) *scanned = make<NSString>(std::move(members));
  return true;
}

}  // namespace zv
