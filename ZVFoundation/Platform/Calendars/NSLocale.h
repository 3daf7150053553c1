#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// The conventions of a language and a region. Immutable; locales are equal by identifier.
class ZV_EXPORT NSLocale : public NSObject {
 public:
  explicit NSLocale(const Ref<NSString>& identifier) : _identifier(identifier->copy()) {}

  /// Takes such as "de_DE" or "th_TH@calendar=buddhist". One that is unknown, or holds a NUL or a lone
  /// surrogate, has neutral conventions.
  static Ref<NSLocale> localeWithLocaleIdentifier(const Ref<NSString>& identifier) {
    return make<NSLocale>(identifier);
  }
  /// What `LC_ALL`, the category's own variable or `LANG` names; a null category has no variable of its
  /// own. The C and POSIX locales count as "en_US".
  static Ref<NSLocale> currentLocale(const char* category = "LC_TIME");

  const Ref<NSString>& localeIdentifier() const { return _identifier; }

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override { return _identifier->hash(); }
  Ref<NSString> description() const override { return _identifier; }

 private:
  Ref<NSString> _identifier;
};

}  // namespace zv
