#pragma once

#include "ZVFoundation/Platform/Files/NSBundle.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"

namespace zv {

/// The bundle that holds the receiver's class, where its localized texts are looked up.
ZV_EXPORT Ref<NSBundle> bundle(const Ref<NSObject>& self);

/// What an abstract method does: raises `NSInvalidArgumentException`, naming class and method.
[[noreturn]] ZV_EXPORT void requestConcreteImplementationForSelector(const Ref<NSObject>& self,
                                                                     const Selector& selector);

/// \name Calls on the main thread
/// The receiver and the arguments stay alive until the call has run. A receiver that does not answer
/// the selector raises on the caller's thread. See `performOnMainThread` for the waiting.
/// @{
ZV_EXPORT void performSelectorOnMainThread(const Ref<NSObject>& self, const Selector& selector,
                                           const Ref<NSObject>& first, const Ref<NSObject>& second,
                                           bool waitUntilDone);
ZV_EXPORT void performSelectorOnMainThread(const Ref<NSObject>& self, const Selector& selector,
                                           const Ref<NSObject>& first, const Ref<NSObject>& second,
                                           const Ref<NSObject>& third, bool waitUntilDone);
ZV_EXPORT void performSelectorOnMainThreadWithBool(const Ref<NSObject>& self, const Selector& selector,
                                                   bool value, bool waitUntilDone);
ZV_EXPORT void performSelectorOnMainThreadWithUnsignedInteger(const Ref<NSObject>& self,
                                                              const Selector& selector, NSUInteger value,
                                                              bool waitUntilDone);
/// @}

/// Sends a selector at once, with arguments and a result of fixed types. See `Selector::sendTo`.
///
///     bool isDone = performSelectorAndReturnBool(operation, ZV_SELECTOR(NSOperation, isFinished));
template <class Result, class... Arguments>
struct TypedPerform {
  Result operator()(const Ref<NSObject>& self, const Selector& selector,
                    const Arguments&... arguments) const {
    return selector.sendTo<Result>(self, arguments...);
  }
};

/// Several forms under one name.
template <class... Forms>
struct TypedPerforms : Forms... {
  using Forms::operator()...;
};

/// \name Typed performs
/// @{
inline constexpr TypedPerforms<TypedPerform<unsigned>, TypedPerform<unsigned, unsigned>>
    performSelectorAndReturnUnsignedInt{};
inline constexpr TypedPerforms<TypedPerform<int>, TypedPerform<int, Ref<NSObject>>>
    performSelectorAndReturnInt{};
inline constexpr TypedPerforms<TypedPerform<bool>, TypedPerform<bool, Ref<NSObject>>>
    performSelectorAndReturnBool{};
inline constexpr TypedPerform<NSInteger> performSelectorAndReturnInteger{};
inline constexpr TypedPerform<NSSize> performSelectorAndReturnSize{};
inline constexpr TypedPerform<NSRect> performSelectorAndReturnRect{};

inline constexpr TypedPerform<Ref<NSObject>, NSUInteger> performSelectorWithUnsignedInteger{};
inline constexpr TypedPerform<Ref<NSObject>, unsigned> performSelectorWithUnsignedInt{};
inline constexpr TypedPerform<Ref<NSObject>, Selector> performSelectorWithSelector{};
inline constexpr TypedPerform<Ref<NSObject>, long long> performSelectorWithLongLong{};
inline constexpr TypedPerform<Ref<NSObject>, NSInteger> performSelectorWithInteger{};
inline constexpr TypedPerform<Ref<NSObject>, int> performSelectorWithInt{};
inline constexpr TypedPerform<Ref<NSObject>, double> performSelectorWithDouble{};
inline constexpr TypedPerform<Ref<NSObject>, bool> performSelectorWithBool{};

/// With up to four objects.
template <std::convertible_to<Ref<NSObject>>... Objects>
  requires(sizeof...(Objects) <= 4)
Ref<NSObject> performSelector(const Ref<NSObject>& self, const Selector& selector,
                              const Objects&... objects) {
  return selector.sendTo<Ref<NSObject>>(self, objects...);
}
/// @}

}  // namespace zv
