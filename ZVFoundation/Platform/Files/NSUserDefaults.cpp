/*
 * Looks a setting up in an ordered list of preference domains and gives the first value found. The
 * list starts with the application's own identifier and ends with the global domain; suites go in
 * between. New values go to the application's own domain alone. The mutex guards just the list,
 * which is copied before preferences are read, so slow file work holds no lock here.
 */
#include "ZVFoundation/Platform/Files/NSUserDefaults.h"

#include "ZVFoundation/Platform/Files/NSBundle.h"
#include "ZVFoundation/Platform/Files/Preferences.h"
#include "ZVFoundation/Platform/Machine/NSProcessInfo.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"

namespace zv {
namespace {

Ref<NSString> ownApplicationID() {
  const Ref<NSBundle> bundle = NSBundle::mainBundle();
  Ref<NSString> identifier = bundle ? bundle->bundleIdentifier() : nullptr;
  return identifier ? identifier : NSProcessInfo::processInfo().processName();
}

}  // namespace

// `_domains` is filled from `_applicationID`, which must therefore stay declared before it.
NSUserDefaults::NSUserDefaults()
    : _applicationID(ownApplicationID()), _domains{_applicationID, NSGlobalDomain} {}

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
  static Immortal<NSUserDefaults> defaults;
  return *defaults;
}

void NSUserDefaults::addSuiteNamed(const Ref<NSString>& applicationID) {
  CFPreferencesAppSynchronize(applicationID);  // Its owner may have written since this process last looked.
  const std::lock_guard lock(_mutex);
  // Goes in before the last entry: own, global becomes own, first, global, and then own, first,
  // second, global.
  _domains.insert(_domains.end() - 1, applicationID->copy());
}

std::vector<Ref<NSString>> NSUserDefaults::domains() const {
  const std::lock_guard lock(_mutex);
  return _domains;
}

Ref<NSObject> NSUserDefaults::objectForKey(const Ref<NSString>& key) const {
  for (const auto& domain : domains()) {
    if (Ref<NSObject> value = CFPreferencesCopyAppValue(key, domain)) return value;
  }
  return nullptr;
}

Ref<NSString> NSUserDefaults::stringForKey(const Ref<NSString>& key) const {
  // A number in an earlier domain hides a string in a later one, and gives nil.
  return cast<NSString>(objectForKey(key));
}

bool NSUserDefaults::boolForKey(const Ref<NSString>& key) const {
  const Ref<NSObject> value = objectForKey(key);
  if (const auto number = cast<NSNumber>(value)) return number->boolValue();
  const auto text = cast<NSString>(value);
  return text && text->boolValue();
}

NSInteger NSUserDefaults::integerForKey(const Ref<NSString>& key) const {
  const Ref<NSObject> value = objectForKey(key);
  if (const auto number = cast<NSNumber>(value)) return number->integerValue();
  const auto text = cast<NSString>(value);
  return text ? text->integerValue() : 0;
}

void NSUserDefaults::setObject(const Ref<NSObject>& value, const Ref<NSString>& key) {
  // A removal touches this domain alone too, so a value from a suite or the global domain may show
  // afterwards.
  CFPreferencesSetAppValue(key, value, _applicationID);
}

void NSUserDefaults::setBool(bool value, const Ref<NSString>& key) {
  setObject(NSNumber::numberWithBool(value), key);
}

bool NSUserDefaults::synchronize() {
  bool isWritten = true;
  // The call stands before `&&`, so that one failure does not keep the later domains from being
  // synchronized.
  for (const auto& domain : domains()) isWritten = CFPreferencesAppSynchronize(domain) && isWritten;
  return isWritten;
}

}  // namespace zv
