/*
 * Reads and writes preferences, either those of an application named by its ID or the receiver's,
 * and derives key repeat times and date and time separators from the user's settings. With an
 * application ID, the typed readers go through objectForKey and the typed setters through
 * setObject, which checks the class of the value. The separators are not stored preferences: they
 * are picked out of the pattern of a date formatter made for each call.
 */
#include <algorithm>
#include <cctype>
#include <climits>

#include "ZVFoundation/Platform/Files/Preferences.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Source/Core/Collections/NSNumber+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Formatters/NSDateFormatter+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Formatters/NSUserDefaults+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

/// The keyboard settings count ticks.
constexpr double kMillisecondsPerTick = 15;
// Used when the setting is absent: 35 ticks of 15 ms are 0.525 seconds.
constexpr NSInteger kUsualRepeatDelay = 35;
// Likewise 6 ticks, or 0.09 seconds.
constexpr NSInteger kUsualRepeatInterval = 6;
// A mark rather than a length of time, so it is compared in ticks before any conversion.
constexpr NSInteger kRepeatIsOff = 300000;
constexpr NSTimeInterval kNever = std::numeric_limits<NSTimeInterval>::max();

constexpr unichar kNoSeparator = u' ';

template <class... Kinds>
bool isKindOfAny(const Ref<NSObject>& value) {
  return (isKindOfClass<Kinds>(value) || ...);
}

// A value that is neither a number nor a string reaches CGFloatValue as a nil string and comes out
// as 0.
CGFloat CGFloatOf(const Ref<NSObject>& value) {
  const auto number = cast<NSNumber>(value);
  return number ? CGFloatValue(number) : CGFloatValue(cast<NSString>(value));
}

// The object is looked up first because integerForKey gives 0 for an absent key, which could not
// be told from a stored 0.
NSInteger ticksForKey(const NSUserDefaults& defaults, const char* key, NSInteger usual) {
  return defaults.objectForKey(key) ? defaults.integerForKey(key) : usual;
}

NSTimeInterval secondsOfTicks(NSInteger ticks) {
  return static_cast<double>(ticks) * kMillisecondsPerTick / 1000;
}

std::u16string usersPattern(NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle) {
  return std::u16string(dateFormatterWithCalendar(nullptr, dateStyle, timeStyle)->dateFormat()->characters());
}

// The percent sign counts as part of a field, so "%d/%m" yields the slash. The test against
// UCHAR_MAX must come first: std::isalnum is undefined for larger values. Units above it count as
// separators.
bool isPartOfField(unichar unit) { return unit == u'%' || (unit <= UCHAR_MAX && std::isalnum(unit)); }

}  // namespace

Ref<NSObject> objectForKey(const NSUserDefaults& /*self*/, const Ref<NSString>& key,
                           const Ref<NSString>& applicationID) {
  return CFPreferencesCopyAppValue(key, applicationID);
}

// A stored string such as "YES" fails the cast and reads as false.
bool boolForKey(const NSUserDefaults& self, const Ref<NSString>& key, const Ref<NSString>& applicationID) {
  const auto number = cast<NSNumber>(objectForKey(self, key, applicationID));
  return number && number->boolValue();
}

NSInteger integerForKey(const NSUserDefaults& self, const Ref<NSString>& key,
                        const Ref<NSString>& applicationID) {
  const auto number = cast<NSNumber>(objectForKey(self, key, applicationID));
  return number ? number->integerValue() : 0;
}

CGFloat CGFloatForKey(const NSUserDefaults& self, const Ref<NSString>& key,
                      const Ref<NSString>& applicationID) {
  return CGFloatOf(objectForKey(self, key, applicationID));
}

void setObject(NSUserDefaults& /*self*/, const Ref<NSObject>& value, const Ref<NSString>& key,
               const Ref<NSString>& applicationID) {
  // The check comes before the write, so a refused value leaves the stored one as it was.
  if (!isKindOfAny<NSData, NSString, NSArray, NSDictionary, NSDate, NSNumber>(value)) {
    NSException::raise(NSObjectInaccessibleException,
                       "object must be a property list object in order for it to be placed in user defaults");
  }
  CFPreferencesSetAppValue(key, value, applicationID);
}

void setBool(NSUserDefaults& self, bool value, const Ref<NSString>& key, const Ref<NSString>& applicationID) {
  setObject(self, NSNumber::numberWithBool(value), key, applicationID);
}

void setInteger(NSUserDefaults& self, NSInteger value, const Ref<NSString>& key,
                const Ref<NSString>& applicationID) {
  setObject(self, NSNumber::numberWithInteger(value), key, applicationID);
}

void setCGFloat(NSUserDefaults& self, CGFloat value, const Ref<NSString>& key,
                const Ref<NSString>& applicationID) {
  setObject(self, numberWithCGFloat(value), key, applicationID);
}

void removeObjectForKey(NSUserDefaults& /*self*/, const Ref<NSString>& key,
                        const Ref<NSString>& applicationID) {
  // A null value is how CFPreferences removes a key. It does not go through setObject, which
  // accepts only property list classes.
  CFPreferencesSetAppValue(key, nullptr, applicationID);
}

// None of the setters above calls this, so a caller that needs its changes written out must do so
// itself.
bool synchronizeInApplicationID(NSUserDefaults& /*self*/, const Ref<NSString>& applicationID) {
  return CFPreferencesAppSynchronize(applicationID);
}

CGFloat CGFloatForKey(const NSUserDefaults& self, const Ref<NSString>& key) {
  return CGFloatOf(self.objectForKey(key));
}

void setCGFloat(NSUserDefaults& self, CGFloat value, const Ref<NSString>& key) {
  self.setObject(numberWithCGFloat(value), key);
}

NSTimeInterval initialKeyRepeatRate(const NSUserDefaults& self) {
  const NSInteger ticks = ticksForKey(self, "InitialKeyRepeat", kUsualRepeatDelay);
  // Without this case the mark would read as 300000 * 15 / 1000, a delay of 4,500 seconds.
  return ticks == kRepeatIsOff ? kNever : secondsOfTicks(ticks);
}

NSTimeInterval keyRepeatRate(const NSUserDefaults& self) {
  // Only the delay setting carries the mark for "off", so it decides for both. The exact
  // comparison holds because kNever is returned unchanged.
  if (initialKeyRepeatRate(self) == kNever) return kNever;
  return secondsOfTicks(ticksForKey(self, "KeyRepeat", kUsualRepeatInterval));
}

unichar dateFormatterSeparatorCharacter(const NSUserDefaults& /*self*/) {
  const auto pattern = usersPattern(NSDateFormatterShortStyle, NSDateFormatterNoStyle);
  // "M/d/yy" gives the slash; "yyyyMMdd" has nothing but letters and gives a space.
  const auto separator = std::ranges::find_if_not(pattern, isPartOfField);
  return separator == pattern.end() ? kNoSeparator : *separator;
}

unichar timeFormatterSeparatorCharacter(const NSUserDefaults& /*self*/) {
  const auto pattern = usersPattern(NSDateFormatterNoStyle, NSDateFormatterMediumStyle);
  // The double letters come first: in "HH:mm:ss" a search for "H" would take the second "H" for
  // the separator. Starting from the hour also copes with "a h:mm:ss", where the first unit
  // outside a field is the space after "a".
  for (const std::u16string_view hour : {u"hh", u"HH", u"kk", u"KK", u"h", u"H", u"k", u"K"}) {
    const auto start = pattern.find(hour);
    if (start == std::u16string::npos) continue;
    const auto next = start + hour.size();
    // A pattern that ends with the hour has no unit to read here.
    return next < pattern.size() ? pattern[next] : kNoSeparator;
  }
  return kNoSeparator;
}

}  // namespace zv
