#pragma once

#include "ZVFoundation/Platform/Values/NSAffineTransform.h"

namespace zv {

/// A transform as a drawing layer takes it.
struct CGAffineTransform {
  CGFloat a, b, c, d, tx, ty;

  bool operator==(const CGAffineTransform&) const = default;
};

/// The receiver's six values, one for one.
inline CGAffineTransform CGAffineTransformValue(const Ref<NSAffineTransform>& self) {
  const NSAffineTransformStruct& values = self->transformStruct();
  return {values.m11, values.m12, values.m21, values.m22, values.tX, values.tY};
}

/// The origin goes through the whole transform, the size through its matrix alone.
inline NSRect translateRect(const Ref<NSAffineTransform>& self, const NSRect& rect) {
  return {self->transformPoint(rect.origin), self->transformSize(rect.size)};
}

}  // namespace zv
