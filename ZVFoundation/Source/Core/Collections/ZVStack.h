#pragma once

#include "ZVFoundation/Platform/Values/NSArray.h"

namespace zv {

/// A last-in-first-out stack of objects.
class ZV_EXPORT ZVStack : public NSObject {
 public:
  /// Nil fails an assertion.
  void push(Ref<NSObject> object);
  /// Both give nil when the stack is empty.
  Ref<NSObject> pop();
  Ref<NSObject> peek() const { return _items->lastObject(); }

  bool isEmpty() const { return _items->count() == 0; }
  /// The stack's own array, bottom first: changing either changes the other.
  const Ref<NSMutableArray>& items() const { return _items; }
  void removeAllItems() { _items->removeAllObjects(); }

  Ref<NSString> description() const override;

 private:
  const Ref<NSMutableArray> _items = NSMutableArray::array();
};

}  // namespace zv
