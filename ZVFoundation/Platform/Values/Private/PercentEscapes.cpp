#include "ZVFoundation/Platform/Values/Private/PercentEscapes.h"

#include <glib.h>

#include <climits>
#include <cstdint>

#include "ZVFoundation/Platform/Values/NSString.h"
#include "ZVFoundation/Platform/Values/Private/CodePoints.h"

namespace zv {
namespace {

constexpr std::string_view kURLPunctuation = "!$&'()*+,-./:;=?@_~";
constexpr std::string_view kPathPunctuation = "!$&'()*+,-./:=@_~";
constexpr std::size_t kEscapeLength = 3;

bool isAlphanumericOr(std::string_view punctuation, char32_t character) {
  const auto ascii = static_cast<char>(character);
  return character < 0x80 && (g_ascii_isalnum(ascii) || punctuation.find(ascii) != std::string_view::npos);
}

/// The two upper-case digits of a byte.
template <class String>
void appendHexDigits(String& text, unsigned value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (const char character : {kDigits[value >> 4 & 0xF], kDigits[value & 0xF]}) {
    text += static_cast<typename String::value_type>(character);
  }
}

template <class String>
void appendEscape(String& text, char byte) {
  text += static_cast<typename String::value_type>('%');
  appendHexDigits(text, static_cast<unsigned char>(byte));
}

bool lists(const Ref<NSString>& characters, std::u16string_view character) {
  return characters && characters->characters().find(character) != std::u16string_view::npos;
}

}  // namespace

Ref<NSString> CFURLCreateStringByAddingPercentEscapes(const Ref<NSString>& text,
                                                      const Ref<NSString>& leftUnescaped,
                                                      const Ref<NSString>& alsoEscaped,
                                                      NSStringEncoding encoding) {
  std::u16string escaped;
  for (std::u16string_view rest = text->characters(); !rest.empty();) {
    const std::u16string_view character = firstCodePoint(rest);
    rest.remove_prefix(character.size());
    const bool isLegal =
        isAlphanumericOr(kURLPunctuation, character.front()) && !lists(alsoEscaped, character);
    if (isLegal || lists(leftUnescaped, character)) {
      escaped += character;
      continue;
    }
    const std::optional<std::string> bytes = encodeText(character, encoding);
    if (!bytes) return nullptr;
    for (const char byte : *bytes) appendEscape(escaped, byte);
  }
  return make<NSString>(std::move(escaped));
}

std::string escapePathBytes(std::string_view bytes) {
  std::string escaped;
  for (const char byte : bytes) {
    if (isAlphanumericOr(kPathPunctuation, static_cast<unsigned char>(byte))) {
      escaped += byte;
    } else {
      appendEscape(escaped, byte);
    }
  }
  return escaped;
}

std::string escapeFileNameText(std::u16string_view text) {
  const std::optional<std::string> bytes = encodeFileName(text);
  if (bytes && decodeFileName(*bytes) == text) return escapePathBytes(*bytes);

  std::string escaped;
  for (std::u16string_view rest = text; !rest.empty();) {
    const std::u16string_view character = firstCodePoint(rest);
    rest.remove_prefix(character.size());
    if (!U16_IS_SURROGATE(character.front()) || character.size() > 1) {
      escaped += escapePathBytes(toUTF8(character));
      continue;
    }
    escaped += "%u";
    appendHexDigits(escaped, character.front() >> CHAR_BIT);
    appendHexDigits(escaped, character.front() & UINT8_MAX);
  }
  return escaped;
}

std::optional<std::string> unescapeBytes(std::string_view escaped) {
  std::string bytes;
  for (std::size_t percent = 0; (percent = escaped.find('%')) != std::string_view::npos;) {
    if (escaped.size() - percent < kEscapeLength) return std::nullopt;
    const int high = g_ascii_xdigit_value(escaped[percent + 1]);
    const int low = g_ascii_xdigit_value(escaped[percent + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.append(escaped.substr(0, percent)).push_back(static_cast<char>(high << 4 | low));
    escaped.remove_prefix(percent + kEscapeLength);
  }
  return bytes.append(escaped);
}

std::optional<std::u16string> replacePercentEscapes(std::u16string_view text, NSStringEncoding encoding) {
  std::u16string result;
  for (std::size_t start = 0; (start = text.find(u'%')) != std::u16string_view::npos;) {
    std::size_t end = start;
    while (end < text.size() && text[end] == u'%') end += kEscapeLength;
    const std::optional<std::string> bytes = unescapeBytes(toUTF8(text.substr(start, end - start)));
    const std::optional<std::u16string> decoded = bytes ? decodeText(*bytes, encoding) : std::nullopt;
    if (!decoded) return std::nullopt;
    result.append(text.substr(0, start)).append(*decoded);
    text.remove_prefix(end);
  }
  return result.append(text);
}

}  // namespace zv
