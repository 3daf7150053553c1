#include "ZVFoundation/Source/Core/Runtime/ZVSelectorWrapper.h"

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

bool ZVSelectorWrapper::isEqual(const Ref<NSObject>& other) const {
  const auto wrapper = cast<ZVSelectorWrapper>(other);
  return wrapper && wrapper->_aSelector == _aSelector;
}

NSUInteger ZVSelectorWrapper::hash() const { return Ref<NSString>(_aSelector.name())->hash(); }

}  // namespace zv
