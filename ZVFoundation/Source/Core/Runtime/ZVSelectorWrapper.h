#pragma once

#include "ZVFoundation/Platform/Objects/Selector.h"

namespace zv {

/// A selector as an object, to be kept in a collection. Wrappers of the same selector are equal.
class ZV_EXPORT ZVSelectorWrapper : public NSObject {
 public:
  explicit ZVSelectorWrapper(Selector selector) : _aSelector(std::move(selector)) {}

  static Ref<ZVSelectorWrapper> wrapperWithSelector(Selector selector) {
    return make<ZVSelectorWrapper>(std::move(selector));
  }

  const Selector& selector() const { return _aSelector; }

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;

 private:
  Selector _aSelector;
};

}  // namespace zv
