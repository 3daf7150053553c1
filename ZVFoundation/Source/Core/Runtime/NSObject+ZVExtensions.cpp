/*
 * Finds the bundle of an object's class, raises for a method that a subclass has to supply, and
 * hands calls to the main thread. The main-thread functions differ only in the arguments they
 * take: each packs them with receiver and selector into one call for performOnMainThread, which
 * also gets the wish to wait.
 */
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Source/Core/Runtime/NSObject+ZVExtensions.h"

namespace zv {

Ref<NSBundle> bundle(const Ref<NSObject>& self) {
  // Through a reference to the object, typeid gives the dynamic class; typeid(self) would give
  // that of the Ref. The receiver must not be nil.
  const NSObject& object = *self;
  return NSBundle::bundleForClass(typeid(object));
}

void requestConcreteImplementationForSelector(const Ref<NSObject>& self, const Selector& selector) {
  NSException::raise(NSInvalidArgumentException,
                     "Class %@ requires a concrete implementation of the method %@", self->className(),
                     selector.name());
}

void performSelectorOnMainThread(const Ref<NSObject>& self, const Selector& selector,
                                 const Ref<NSObject>& first, const Ref<NSObject>& second,
                                 bool waitUntilDone) {
  performOnMainThread({self, selector, first, second}, waitUntilDone);
}

void performSelectorOnMainThread(const Ref<NSObject>& self, const Selector& selector,
                                 const Ref<NSObject>& first, const Ref<NSObject>& second,
                                 const Ref<NSObject>& third, bool waitUntilDone) {
  performOnMainThread({self, selector, first, second, third}, waitUntilDone);
}

void performSelectorOnMainThreadWithBool(const Ref<NSObject>& self, const Selector& selector, bool value,
                                         bool waitUntilDone) {
  // The value goes in as a bool, not as a number object, to suit a selector that takes a plain
  // bool.
  performOnMainThread({self, selector, value}, waitUntilDone);
}

void performSelectorOnMainThreadWithUnsignedInteger(const Ref<NSObject>& self, const Selector& selector,
                                                    NSUInteger value, bool waitUntilDone) {
  performOnMainThread({self, selector, value}, waitUntilDone);
}

}  // namespace zv
