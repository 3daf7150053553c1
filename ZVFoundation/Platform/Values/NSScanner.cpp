#include "ZVFoundation/Platform/Values/NSScanner.h"

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Values/Private/NumberText.h"

namespace zv {
namespace {

NSStringCompareOptions searchOptions(const NSString& sought) {
  // Folding the case of all that is left is dear, and needless when looking for a mere separator.
  constexpr std::u16string_view kCaseless = u" \t\r\n!\"#$%&'()*+,-./0123456789:;<=>?@|";
  const bool hasNoLetters = sought.characters().find_first_not_of(kCaseless) == std::u16string_view::npos;
  return hasNoLetters ? NSLiteralSearch : NSLiteralSearch | NSCaseInsensitiveSearch;
}

}  // namespace

NSScanner::NSScanner(const Ref<NSString>& string) : _string(string->copy()) {}

void NSScanner::setScanLocation(NSUInteger location) {
  checkRange({location, 0}, _string->length());
  _location = location;
}

NSUInteger NSScanner::nextStart() const {
  const std::u16string_view text = _string->characters();
  NSUInteger start = _location;
  while (_skipped && start < text.size() && _skipped->characterIsMember(text[start])) ++start;
  return start;
}

NSRange NSScanner::rest() const {
  const NSUInteger start = nextStart();
  return {start, _string->length() - start};
}

bool NSScanner::scanString(const Ref<NSString>& expected) {
  const NSRange match = _string->rangeOfString(expected, searchOptions(*expected) | NSAnchoredSearch, rest());
  if (match.isFound()) _location = match.end();
  return match.isFound();
}

bool NSScanner::scanUpTo(NSRange stop, Ref<NSString>* scanned) {
  const NSUInteger start = nextStart();
  const NSUInteger end = stop.isFound() ? stop.location : _string->length();
  if (end == start) return false;
  if (scanned) *scanned = _string->substringWithRange({start, end - start});
  _location = end;
  return true;
}

bool NSScanner::scanUpToString(const Ref<NSString>& stop, Ref<NSString>* scanned) {
  return scanUpTo(_string->rangeOfString(stop, searchOptions(*stop), rest()), scanned);
}

bool NSScanner::scanUpToCharactersFromSet(const Ref<NSCharacterSet>& stops, Ref<NSString>* scanned) {
  return scanUpTo(_string->rangeOfCharacterFromSet(stops, 0, rest()), scanned);
}

template <class T, class Reader>
bool NSScanner::scanNumber(T* value, Reader read) {
  const NSUInteger start = nextStart();
  const LeadingNumber<T> number = read(_string->characters().substr(start));
  if (number.length == 0) return false;
  if (value) *value = number.value;
  _location = start + number.length;
  return true;
}

bool NSScanner::scanInt(int* value) { return scanNumber(value, readInt); }

bool NSScanner::scanInteger(NSInteger* value) { return scanNumber(value, readInteger); }

bool NSScanner::scanDouble(double* value) { return scanNumber(value, readDouble); }

}  // namespace zv
