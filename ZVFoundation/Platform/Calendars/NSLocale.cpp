/*
 * Makes the user's locale for a category and compares locales by the identifier string from which
 * the hash is also taken.
 */
#include "ZVFoundation/Platform/Calendars/NSLocale.h"

#include "ZVFoundation/Platform/Machine/Private/UserLocale.h"

namespace zv {

Ref<NSLocale> NSLocale::currentLocale(const char* category) {
  return localeWithLocaleIdentifier(userLocaleIdentifier(category));
}

bool NSLocale::isEqual(const Ref<NSObject>& other) const {
  const auto locale = cast<NSLocale>(other);
  return locale && _identifier->isEqualToString(locale->_identifier);
}

}  // namespace zv
