#pragma once

#include <memory>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

class NSMutableCharacterSet;

/// A set of characters. The named sets follow the Unicode general categories.
class ZV_EXPORT NSCharacterSet : public NSObject {
 public:
  NSCharacterSet();
  ~NSCharacterSet() override;

  static Ref<NSCharacterSet> characterSetWithCharactersInString(const Ref<NSString>& characters);
  /// Spaces of every width, and the tab.
  static const Ref<NSCharacterSet>& whitespaceCharacterSet();
  static const Ref<NSCharacterSet>& whitespaceAndNewlineCharacterSet();
  static const Ref<NSCharacterSet>& decimalDigitCharacterSet();
  static const Ref<NSCharacterSet>& letterCharacterSet();
  static const Ref<NSCharacterSet>& alphanumericCharacterSet();
  static const Ref<NSCharacterSet>& punctuationCharacterSet();

  bool characterIsMember(char32_t character) const;

  Ref<NSMutableCharacterSet> mutableCopy() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  Ref<NSObject> mutableCopyObject() const override;

 private:
  friend class NSMutableCharacterSet;
  struct Members;

  static Ref<NSCharacterSet> withPattern(const char16_t* pattern);

  std::unique_ptr<Members> _members;
};

class ZV_EXPORT NSMutableCharacterSet : public NSCharacterSet {
 public:
  /// The range counts code points.
  void addCharactersInRange(NSRange range);
  void removeCharactersInRange(NSRange range);
  /// Keeps only the characters that `other` holds too, in time that grows with the sizes of both.
  void formIntersectionWithCharacterSet(const Ref<NSCharacterSet>& other);
  /// Holds every code point that it did not hold, and none that it did.
  void invert();

  Ref<NSObject> copyObject() const override;
};

}  // namespace zv
