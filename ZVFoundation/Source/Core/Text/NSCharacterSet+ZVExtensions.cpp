#include "ZVFoundation/Source/Core/Text/NSCharacterSet+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

constexpr unichar kFirstUnexamined = 0xFFFF;

std::u16string membersInBasicPlane(const Ref<NSCharacterSet>& set) {
  std::u16string members;
  for (unichar unit = 0; set && unit < kFirstUnexamined; ++unit) {
    if (set->characterIsMember(unit)) members += unit;
  }
  return members;
}

}  // namespace

Ref<NSString> alphabetizedStringRepresentation(const Ref<NSCharacterSet>& self) {
  NSMutableArray members;
  for (const unichar unit : membersInBasicPlane(self)) members.addObject(stringWithCharacter(unit));
  members.sortUsingComparator([](const auto& left, const auto& right) {
    return cast<NSString>(left)->localizedCompare(cast<NSString>(right));
  });
  return members.componentsJoinedByString("");
}

void minusCharacterSet(const Ref<NSMutableCharacterSet>& self, const Ref<NSCharacterSet>& other) {
  if (!other) return;
  // One intersection with all that is to stay, as removing the members one by one would cost the
  // size of `self` for each of them.
  const auto unwanted = make<NSMutableCharacterSet>();
  unwanted->addCharactersInRange({0, kFirstUnexamined});
  unwanted->formIntersectionWithCharacterSet(other);
  // Nothing to remove asks nothing of the receiver.
  if (unwanted->isEqual(make<NSCharacterSet>())) return;
  unwanted->invert();
  self->formIntersectionWithCharacterSet(unwanted);
}

}  // namespace zv
