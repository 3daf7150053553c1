#include "ZVFoundation/Source/Core/Collections/ZVStack.h"

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

void ZVStack::push(Ref<NSObject> object) {
  NSAssert(object, "Attempt to push nil item on ZVStack");
  _items->addObject(std::move(object));
}

Ref<NSObject> ZVStack::pop() {
  Ref<NSObject> top = peek();
  if (top) _items->removeLastObject();
  return top;
}

Ref<NSString> ZVStack::description() const {
  return NSString::stringWithFormat("%@: %d items, topItem is %@", NSObject::description(), _items->count(),
                                    peek());
}

}  // namespace zv
