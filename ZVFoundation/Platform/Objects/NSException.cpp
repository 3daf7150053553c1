#include "ZVFoundation/Platform/Objects/NSException.h"

#include <execinfo.h>

#include <array>

#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

NSException::NSException(Ref<NSString> name, Ref<NSString> reason, Ref<NSDictionary> userInfo)
    : _name(std::move(name)),
      _reason(std::move(reason)),
      _userInfo(std::move(userInfo)),
      _what(std::make_shared<std::string>(_reason ? _reason->UTF8String() : "")) {}

void NSException::raise() const { raiseCopyOf(*this); }

const char* NSException::what() const noexcept { return _what ? _what->c_str() : ""; }

void NSException::recordCallStack() {
  if (_callStack) return;
  constexpr int kMaxFrames = 128;
  std::array<void*, kMaxFrames> frames{};
  const auto depth = static_cast<std::size_t>(backtrace(frames.data(), kMaxFrames));

  NSArray::Storage addresses;
  for (void* frame : std::span(frames).first(depth)) {
    addresses.emplace_back(NSNumber::numberWithUnsignedInteger(reinterpret_cast<std::uintptr_t>(frame)));
  }
  _callStack = make<NSArray>(std::move(addresses));
}

}  // namespace zv
