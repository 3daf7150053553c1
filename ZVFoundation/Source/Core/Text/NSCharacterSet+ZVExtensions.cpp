#include "ZVFoundation/Source/Core/Text/NSCharacterSet+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

std::u16string membersInBasicPlane(const Ref<NSCharacterSet>& set) {
  constexpr unichar kFirstUnexamined = 0xFFFF;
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
  for (const unichar unit : membersInBasicPlane(other)) {
    if (self->characterIsMember(unit)) self->removeCharactersInRange({unit, 1});
  }
}

}  // namespace zv
