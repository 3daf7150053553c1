#pragma once

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

/// A range as an object, so that a collection can hold it.
class ZV_EXPORT NSValue : public NSObject {
 public:
  explicit NSValue(NSRange range) : _range(range) {}

  static Ref<NSValue> valueWithRange(NSRange range) { return make<NSValue>(range); }

  NSRange rangeValue() const { return _range; }

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  Ref<NSString> description() const override;

 private:
  NSRange _range;
};

}  // namespace zv
