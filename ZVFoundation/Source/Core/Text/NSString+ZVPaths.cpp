#include <algorithm>

#include "ZVFoundation/Platform/Files/FSRef.h"
#include "ZVFoundation/Platform/Files/NSFileManager.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

/// The next number in decimal, without leading zeros. It works on the digits, so no run is too long.
std::u16string successorOf(std::u16string_view digits) {
  std::u16string next = u'0' + std::u16string(digits);
  std::size_t place = next.size() - 1;
  for (; next[place] == u'9'; --place) next[place] = u'0';
  ++next[place];
  return next.substr(next.find_first_not_of(u'0'));
}

Ref<NSString> nextNumberedStem(std::u16string_view stem) {
  const std::size_t firstDigit = stem.find_last_not_of(u"0123456789") + 1;  // 0 when all are digits.
  const std::u16string rest(stem.substr(0, firstDigit));
  return rest + (firstDigit == stem.size() ? u" 1" : successorOf(stem.substr(firstDigit)));
}

Ref<NSString> destinationOfAlias(const Ref<NSString>& path) {
  const std::optional<FSRef> item = FSPathMakeRef(path);
  const std::optional<FSRef> destination = item ? FSResolveAliasFile(*item) : std::nullopt;
  return destination ? destination->path : nullptr;
}

}  // namespace

Ref<NSString> stringByMakingPathUnique(const Ref<NSString>& self) {
  const Ref<NSString> extension = self->pathExtension();
  Ref<NSString> stem = self->stringByDeletingPathExtension();
  Ref<NSString> candidate = self->copy();
  // A link that leads nowhere takes its name too: writing there would land somewhere else.
  while (NSFileManager::defaultManager().attributesOfItemAtPath(candidate)) {
    stem = nextNumberedStem(stem->characters());
    candidate = isEmpty(extension) ? stem : stem->stringByAppendingPathExtension(extension);
  }
  return candidate;
}

Ref<NSString> stringByResolvingAliasesInPath(const Ref<NSString>& self) {
  Ref<NSString> current = "";
  for (const auto& component : self->stringByResolvingSymlinksInPath()->pathComponents()) {
    current = current->stringByAppendingPathComponent(cast<NSString>(component));
    if (Ref<NSString> destination = destinationOfAlias(current)) current = std::move(destination);
  }
  return current;
}

}  // namespace zv
