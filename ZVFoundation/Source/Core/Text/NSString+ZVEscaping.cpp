/*
 * Rewrites text so that it can stand in SGML, in a URL's query or in a quoted SQL literal, and
 * turns SGML back into plain text. One entity table serves both SGML directions: the encoder looks
 * up each unit, and the decoder looks up each piece from an "&" to the next ";". Numeric
 * references must stay matched between `appendReference`, which writes signed 16-bit numbers, and
 * `appendReferenced`, which brings them back.
 */
#include <algorithm>
#include <array>

#include "ZVFoundation/Platform/Values/NSScanner.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVEscaping.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

struct Entity {
  unichar character;
  std::u16string_view text;
};

// Searched by character when encoding and by text when decoding, so both columns must stay free of
// duplicates for a round trip to hold.
constexpr std::array<Entity, 6> kEntities{{{u'&', u"&amp;"},
                                           {u'>', u"&gt;"},
                                           {u'<', u"&lt;"},
                                           {u'\u00A0', u"&nbsp;"},
                                           {u'"', u"&quot;"},
                                           {u'\'', u"&apos;"}}};
constexpr std::u16string_view kReferencePrefix = u"&#";
constexpr unichar kFirstReferencedUnit = 0x7F;

void appendReference(std::u16string& text, unichar unit) {
  // Units from U+8000 up come out negative. A character beyond the basic plane is written as two
  // references, one for each surrogate: U+1F600 gives "&#-10179;&#-8704;".
  const std::string digits = std::to_string(static_cast<std::int16_t>(unit));
  text += kReferencePrefix;
  for (const char digit : digits) text += static_cast<unichar>(digit);
  text += u';';
}

void appendEncoded(std::u16string& text, unichar unit) {
  // The table comes before the range test, because the no-break space also lies above U+007F and
  // would otherwise be written as a number.
  if (const auto* entity = std::ranges::find(kEntities, unit, &Entity::character);
      entity != kEntities.end()) {
    text += entity->text;
  } else if (unit >= kFirstReferencedUnit) {
    appendReference(text, unit);
  } else {
    text += unit;
  }
}

/// The number of a decimal reference; nothing for any other entity.
std::optional<int> numberOfReference(std::u16string_view entity) {
  if (!entity.starts_with(kReferencePrefix)) return std::nullopt;
  int number = 0;
  NSScanner scanner(entity.substr(kReferencePrefix.size()));
  // The scanner reads the leading number and leaves the closing ";" alone.
  return scanner.scanInt(&number) ? std::optional(number) : std::nullopt;
}

/// A character beyond the basic plane becomes its surrogate pair; any other number, its low 16 bits.
void appendReferenced(std::u16string& text, int number) {
  constexpr int kFirstSupplementary = 0x10000;
  constexpr int kLastSupplementary = 0x10FFFF;
  constexpr int kLeadSurrogates = 0xD800;
  constexpr int kTrailSurrogates = 0xDC00;
  constexpr int kSurrogatesOfAKind = 0x400;

  if (number < kFirstSupplementary || number > kLastSupplementary) {
    // The cast undoes the signed form: -4 becomes U+FFFC again, and two negative surrogates become
    // the pair they came from.
    text += static_cast<unichar>(number);
    return;
  }
  // For 0x1F600 the offset is 0xF600. Divided by 0x400 it gives 0x3D with remainder 0x200, hence
  // the pair 0xD83D, 0xDE00.
  const int offset = number - kFirstSupplementary;
  text += static_cast<unichar>(kLeadSurrogates + offset / kSurrogatesOfAKind);
  text += static_cast<unichar>(kTrailSurrogates + offset % kSurrogatesOfAKind);
}

void appendDecoded(std::u16string& text, std::u16string_view entity) {
  if (const auto* known = std::ranges::find(kEntities, entity, &Entity::text); known != kEntities.end()) {
    text += known->character;
  } else if (const auto number = numberOfReference(entity)) {
    appendReferenced(text, *number);
  } else {
    text += entity;
  }
}

}  // namespace

Ref<NSMutableString> SGMLEncodedString(const Ref<NSString>& self) {
  std::u16string encoded;
  encoded.reserve(self->length());
  for (const unichar unit : self->characters()) appendEncoded(encoded, unit);
  return make<NSMutableString>(std::move(encoded));
}

Ref<NSMutableString> SGMLDecodedString(const Ref<NSString>& self) {
  std::u16string_view rest = self->characters();
  std::u16string decoded;
  decoded.reserve(rest.size());
  while (true) {
    const auto ampersand = rest.find(u'&');
    // Without an "&" this search starts at `npos` and finds nothing either, so the one test below
    // covers both cases. The unfinished tail is then copied as it is.
    const auto semicolon = rest.find(u';', ampersand);
    if (semicolon == std::u16string_view::npos) break;
    decoded += rest.substr(0, ampersand);
    appendDecoded(decoded, rest.substr(ampersand, semicolon + 1 - ampersand));
    // What was decoded is not read again: "&amp;lt;" gives "&lt;" and not "<".
    rest.remove_prefix(semicolon + 1);
  }
  decoded += rest;
  return make<NSMutableString>(std::move(decoded));
}

Ref<NSString> stringForUseInHTTPGetArguments(const Ref<NSString>& self) {
  // Spaces are replaced last, so that their "+" is not taken for one of the text's own.
  const auto escaped =
      stringByAddingPercentEscapesUsingEncoding(self, NSUTF8StringEncoding, " ", R"(()<>@,;:\"/[]?=&+)");
  // "a b+c" is "a b%2Bc" at this point and becomes "a+b%2Bc".
  return escaped ? escaped->stringByReplacingOccurrencesOfString(" ", "+", NSLiteralSearch) : nullptr;
}

Ref<NSString> escapedSQLString(const Ref<NSString>& self) {
  // Unit by unit, as a database reads it: a quotation mark that carries an accent still ends a literal.
  constexpr std::u16string_view kSpecial = u"\\'\"\n\t\r";
  std::u16string escaped;
  escaped.reserve(self->length());
  for (const unichar unit : self->characters()) {
    // The unit itself stays after the backslash: a line end remains a line end and does not become
    // the letter "n".
    if (kSpecial.find(unit) != std::u16string_view::npos) escaped += u'\\';
    escaped += unit;
  }
  return make<NSString>(std::move(escaped));
}

// The escaped text is complete before it replaces the old one. A second call would escape the
// added backslashes too.
void escapeForSQL(const Ref<NSMutableString>& self) { self->setString(escapedSQLString(self)); }

}  // namespace zv
