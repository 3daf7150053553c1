#pragma once

#include "ZVFoundation/Platform/Files/NSUserDefaults.h"

namespace zv {

/// \name The preferences of any application
/// The receiver's own domains play no part. A value that is absent or of another class reads as
/// false or 0; only `CGFloatForKey` reads a string as well as a number.
/// @{
ZV_EXPORT Ref<NSObject> objectForKey(const NSUserDefaults& self, const Ref<NSString>& key,
                                     const Ref<NSString>& applicationID);
ZV_EXPORT bool boolForKey(const NSUserDefaults& self, const Ref<NSString>& key,
                          const Ref<NSString>& applicationID);
ZV_EXPORT NSInteger integerForKey(const NSUserDefaults& self, const Ref<NSString>& key,
                                  const Ref<NSString>& applicationID);
ZV_EXPORT CGFloat CGFloatForKey(const NSUserDefaults& self, const Ref<NSString>& key,
                                const Ref<NSString>& applicationID);

/// Raises `NSObjectInaccessibleException` unless the value is data, a string, an array, a dictionary,
/// a date or a number. What a collection holds is not examined.
ZV_EXPORT void setObject(NSUserDefaults& self, const Ref<NSObject>& value, const Ref<NSString>& key,
                         const Ref<NSString>& applicationID);
ZV_EXPORT void setBool(NSUserDefaults& self, bool value, const Ref<NSString>& key,
                       const Ref<NSString>& applicationID);
ZV_EXPORT void setInteger(NSUserDefaults& self, NSInteger value, const Ref<NSString>& key,
                          const Ref<NSString>& applicationID);
ZV_EXPORT void setCGFloat(NSUserDefaults& self, CGFloat value, const Ref<NSString>& key,
                          const Ref<NSString>& applicationID);
ZV_EXPORT void removeObjectForKey(NSUserDefaults& self, const Ref<NSString>& key,
                                  const Ref<NSString>& applicationID);

/// See `CFPreferencesAppSynchronize`.
ZV_EXPORT bool synchronizeInApplicationID(NSUserDefaults& self, const Ref<NSString>& applicationID);
/// @}

/// Reads a number or a string, and gives 0 for anything else.
ZV_EXPORT CGFloat CGFloatForKey(const NSUserDefaults& self, const Ref<NSString>& key);
ZV_EXPORT void setCGFloat(NSUserDefaults& self, CGFloat value, const Ref<NSString>& key);

/// The seconds before a held key repeats, and between repeats, from the settings "InitialKeyRepeat"
/// and "KeyRepeat". Both are the largest finite number while key repeat is off.
ZV_EXPORT NSTimeInterval initialKeyRepeatRate(const NSUserDefaults& self);
ZV_EXPORT NSTimeInterval keyRepeatRate(const NSUserDefaults& self);

/// What parts the fields of the user's short dates, and what follows the hour in the user's times.
/// A space when the format has no such character.
ZV_EXPORT unichar dateFormatterSeparatorCharacter(const NSUserDefaults& self);
ZV_EXPORT unichar timeFormatterSeparatorCharacter(const NSUserDefaults& self);

}  // namespace zv
