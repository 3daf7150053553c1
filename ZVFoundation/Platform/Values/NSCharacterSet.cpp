/*
 * Sets of code points, each held in an ICU set behind a private struct so that the header needs no
 * ICU. The named sets are built from patterns on first use and then shared, frozen, by all
 * callers. Copies in either direction fill a fresh set with addAll, because a copy that stayed
 * frozen would ignore later changes.
 */
#include "ZVFoundation/Platform/Values/NSCharacterSet.h"

#include <unicode/uniset.h>

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Values/Private/ICUString.h"

namespace zv {

struct NSCharacterSet::Members {
  icu::UnicodeSet all;
};

namespace {

using SharedSet = Immortal<Ref<NSCharacterSet>>;

icu::UnicodeSet charactersInRange(NSRange range) {
  checkRange(range, icu::UnicodeSet::MAX_VALUE + 1);
  // ICU takes both ends as members, hence the 1 taken off: location 0x41 with length 26 ends at
  // 0x5B and gives 0x41 to 0x5A. An empty range has no last member, so the callers skip it.
  return {static_cast<UChar32>(range.location), static_cast<UChar32>(range.end()) - 1};
}

}  // namespace

NSCharacterSet::NSCharacterSet() : _members(std::make_unique<Members>()) {}

// Defined here because the unique_ptr can only delete Members where the struct is complete.
NSCharacterSet::~NSCharacterSet() = default;

Ref<NSCharacterSet> NSCharacterSet::withPattern(const char16_t* pattern) {
  auto set = make<NSCharacterSet>();
  UErrorCode status = U_ZERO_ERROR;
  set->_members->all.applyPattern(pattern, status).freeze();
  return set;
}

Ref<NSCharacterSet> NSCharacterSet::characterSetWithCharactersInString(const Ref<NSString>& characters) {
  auto set = make<NSCharacterSet>();
  // addAll takes the string apart into code points, so a surrogate pair adds one member; add would
  // store the whole string as a single element.
  set->_members->all.addAll(toICU(characters->characters()));
  return set;
}

const Ref<NSCharacterSet>& NSCharacterSet::whitespaceCharacterSet() {
  // Zs leaves out the tab. The raw string passes the escape on to ICU, which would skip a bare tab
  // in a pattern as white space.
  static SharedSet set(withPattern(uR"([[:Zs:]\t])"));
  return *set;
}

const Ref<NSCharacterSet>& NSCharacterSet::whitespaceAndNewlineCharacterSet() {
  static SharedSet set(withPattern(u"[:White_Space:]"));
  return *set;
}

const Ref<NSCharacterSet>& NSCharacterSet::decimalDigitCharacterSet() {
  static SharedSet set(withPattern(u"[:Nd:]"));
  return *set;
}

const Ref<NSCharacterSet>& NSCharacterSet::letterCharacterSet() {
  // The marks are included so that a combining accent, such as U+0301, counts as part of a word's
  // letters.
  static SharedSet set(withPattern(u"[[:L:][:M:]]"));
  return *set;
}

const Ref<NSCharacterSet>& NSCharacterSet::alphanumericCharacterSet() {
  static SharedSet set(withPattern(u"[[:L:][:M:][:N:]]"));
  return *set;
}

const Ref<NSCharacterSet>& NSCharacterSet::punctuationCharacterSet() {
  static SharedSet set(withPattern(u"[:P:]"));
  return *set;
}

bool NSCharacterSet::characterIsMember(char32_t character) const {
  return _members->all.contains(static_cast<UChar32>(character));
}

Ref<NSMutableCharacterSet> NSCharacterSet::mutableCopy() const {
  auto set = make<NSMutableCharacterSet>();
  set->_members->all.addAll(_members->all);
  return set;
}

bool NSCharacterSet::isEqual(const Ref<NSObject>& other) const {
  const auto set = cast<NSCharacterSet>(other);
  return set && set->_members->all.containsAll(_members->all) &&
         _members->all.containsAll(set->_members->all);
}

// Equal sets have equal sizes, so this agrees with isEqual, though any two sets of one size
// collide.
NSUInteger NSCharacterSet::hash() const { return static_cast<NSUInteger>(_members->all.size()); }

Ref<NSObject> NSCharacterSet::mutableCopyObject() const { return mutableCopy(); }

void NSMutableCharacterSet::addCharactersInRange(NSRange range) {
  if (range.length > 0) _members->all.addAll(charactersInRange(range));
}

void NSMutableCharacterSet::removeCharactersInRange(NSRange range) {
  if (range.length > 0) _members->all.removeAll(charactersInRange(range));
}

void NSMutableCharacterSet::formIntersectionWithCharacterSet(const Ref<NSCharacterSet>& other) {
  _members->all.retainAll(other->_members->all);
}

void NSMutableCharacterSet::invert() { _members->all.complement(); }

Ref<NSObject> NSMutableCharacterSet::copyObject() const {
  auto set = make<NSCharacterSet>();
  set->_members->all.addAll(_members->all);
  return set;
}

}  // namespace zv
