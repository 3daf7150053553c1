#pragma once

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

struct NSAffineTransformStruct {
  CGFloat m11 = 1, m12 = 0, m21 = 0, m22 = 1, tX = 0, tY = 0;
};

/// A matrix and a translation, for points of the plane.
class ZV_EXPORT NSAffineTransform : public NSObject {
 public:
  explicit NSAffineTransform(const NSAffineTransformStruct& values = {}) : _values(values) {}

  const NSAffineTransformStruct& transformStruct() const { return _values; }

  NSPoint transformPoint(NSPoint point) const {
    const NSSize turned = transformSize({point.x, point.y});
    return {turned.width + _values.tX, turned.height + _values.tY};
  }

  /// Applies the matrix alone.
  NSSize transformSize(NSSize size) const {
    return {_values.m11 * size.width + _values.m21 * size.height,
            _values.m12 * size.width + _values.m22 * size.height};
  }

 private:
  NSAffineTransformStruct _values;
};

}  // namespace zv
