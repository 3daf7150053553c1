/*
 * Parses version strings into five integers and compares two strings by them. A scanner reads up
 * to three numbers parted by dots, and the text at which it stops is matched against the status
 * letters. Both exported functions go through the same parse, so the fields that one reports are
 * those by which the other compares.
 */
#include <array>
#include <compare>

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Source/Core/Text/NSScanner+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVVersions.h"

namespace zv {
namespace {

// The order counts twice: it ranks the statuses in a comparison, and `returnMajorVersion` hands
// out the values 0 to 4 as they stand.
enum class ProductStatus : std::int32_t { development, alpha, beta, candidate, finalRelease };

/// The fields stand in the order in which they decide a comparison.
struct Version {
  std::array<std::int32_t, 3> numbers{};
  // Text without known letters keeps this value, which ranks "2.0" above "2.0fc1".
  ProductStatus status = ProductStatus::finalRelease;
  std::int32_t developmentNumber = 0;

  auto operator<=>(const Version&) const = default;
};

constexpr auto kStatusLetters = std::to_array<std::pair<std::u16string_view, ProductStatus>>({
    {u"d", ProductStatus::development},
    {u"a", ProductStatus::alpha},
    {u"b", ProductStatus::beta},
    {u"fc", ProductStatus::candidate},
    {u"rc", ProductStatus::candidate},
});

bool scanNumber(const Ref<NSScanner>& scanner, std::int32_t& number) {
  // Upper-case letters end a number too, though no status matches them: "2.0B3" reads as 2.0, a
  // final release.
  static Immortal<Ref<NSCharacterSet>> stops(
      NSCharacterSet::characterSetWithCharactersInString("abdfcrABDFCR."));
  Ref<NSString> text;
  if (!scanner->scanUpToCharactersFromSet(*stops, &text)) return false;
  number = text->intValue();
  return true;
}

/// Steps over a dot that more text follows. An accent after the dot must not hide it, as it would
/// from `scanString`.
bool scanSeparator(const Ref<NSScanner>& scanner) {
  const NSUInteger location = scanner->scanLocation();
  const auto text = scanner->string()->characters();
  if (location + 1 >= text.size() || text[location] != u'.') return false;
  scanner->setScanLocation(location + 1);
  return true;
}

void readStatus(const Ref<NSString>& text, Version& version) {
  for (const auto& [letters, status] : kStatusLetters) {
    // No entry begins another, so at most one matches and the loop needs no break.
    if (!text->characters().starts_with(letters)) continue;
    version.status = status;
    version.developmentNumber = text->substringFromIndex(letters.size())->intValue();
  }
}

Version parseVersion(const Ref<NSString>& text) {
  const auto scanner = NSScanner::scannerWithString(text);
  Version version;
  auto& [major, minor, point] = version.numbers;
  // The chain stops at the first part that is absent, and the numbers after it stay 0. "2.0b9"
  // gives 2 and 0, finds no dot at "b", and leaves "b9" for `readStatus`: beta, 9.
  if (scanNumber(scanner, major) && scanSeparator(scanner) && scanNumber(scanner, minor) &&
      scanSeparator(scanner)) {
    scanNumber(scanner, point);
  }
  readStatus(scanRemainderOfString(scanner), version);
  return version;
}

}  // namespace

NSComparisonResult compareVersionStrings(const Ref<NSString>& self, const Ref<NSString>& otherString) {
  NSAssert(otherString, "Invalid parameter in %@: otherString != nil", "compareVersionStrings:");
  return compareValues(parseVersion(self), parseVersion(otherString));
}

void returnMajorVersion(const Ref<NSString>& self, std::int32_t* majorVersion, std::int32_t* minorVersion,
                        std::int32_t* pointVersion, std::int32_t* productStatus,
                        std::int32_t* developmentVersion) {
  const Version version = parseVersion(self);
  *majorVersion = version.numbers[0];
  *minorVersion = version.numbers[1];
  *pointVersion = version.numbers[2];
  *productStatus = static_cast<std::int32_t>(version.status);
  *developmentVersion = version.developmentNumber;
}

}  // namespace zv
