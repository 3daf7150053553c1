#pragma once

#include "ZVFoundation/Platform/Objects/NSException.h"

namespace zv {

/// An exception class of the framework's own.
class ZV_EXPORT ZVException : public NSException {
 public:
  using NSException::NSException;

  [[noreturn]] void raise() const override { raiseCopyOf(*this); }
};

/// An exception that carries the stack of the place where it was made, raised or not.
class ZV_EXPORT ZVSuperSecretDebugException : public NSException {
 public:
  ZVSuperSecretDebugException(Ref<NSString> name, Ref<NSString> reason, Ref<NSDictionary> userInfo = nullptr)
      : NSException(std::move(name), std::move(reason), std::move(userInfo)) {
    recordCallStack();
  }

  [[noreturn]] void raise() const override { raiseCopyOf(*this); }
};

}  // namespace zv
