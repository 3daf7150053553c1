#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Turns values into the text that a view shows, and such text back into values.
class ZV_EXPORT NSFormatter : public NSObject {
 public:
  /// Nil for a value of a kind that the formatter does not serve.
  virtual Ref<NSString> stringForObjectValue(const Ref<NSObject>& value) const = 0;

  /// False, with `object` untouched, when the text stands for no value. `errorDescription` may be null.
  virtual bool getObjectValue(Ref<NSObject>* object, const Ref<NSString>& string,
                              Ref<NSString>* errorDescription) const = 0;
};

}  // namespace zv
