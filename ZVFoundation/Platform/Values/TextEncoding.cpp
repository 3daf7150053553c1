#include "ZVFoundation/Platform/Values/TextEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "ZVFoundation/Platform/Objects/CHandle.h"

namespace zv {
namespace {

struct NamedEncoding {
  NSStringEncoding encoding;
  const char* name;
};

constexpr auto kNamedEncodings = std::to_array<NamedEncoding>({
    {NSASCIIStringEncoding, "US-ASCII"},
    {NSJapaneseEUCStringEncoding, "EUC-JP"},
    {NSUTF8StringEncoding, "UTF-8"},
    {NSISOLatin1StringEncoding, "ISO-8859-1"},
    {NSShiftJISStringEncoding, "Shift_JIS"},
    {NSISOLatin2StringEncoding, "ISO-8859-2"},
    {NSUnicodeStringEncoding, "UTF-16"},
    {NSWindowsCP1251StringEncoding, "windows-1251"},
    {NSWindowsCP1252StringEncoding, "windows-1252"},
    {NSWindowsCP1250StringEncoding, "windows-1250"},
    {NSUTF16BigEndianStringEncoding, "UTF-16BE"},
    {NSUTF16LittleEndianStringEncoding, "UTF-16LE"},
});

/// Encodings without a constant are numbered from here, in the order of ICU's list of converters.
constexpr NSUInteger kFirstOtherEncoding = NSUInteger{1} << 32;

constexpr UChar32 kReplacementCharacter = 0xFFFD;
constexpr UChar32 kEscapedByteBase = 0xDC00;

using Converter = CHandle<UConverter, ucnv_close>;

const char* converterName(NSStringEncoding encoding) {
  if (encoding >= kFirstOtherEncoding) {
    const NSUInteger index = encoding - kFirstOtherEncoding;
    return index <= UINT16_MAX ? ucnv_getAvailableName(static_cast<int32_t>(index)) : nullptr;
  }
  for (const NamedEncoding& named : kNamedEncodings) {
    if (named.encoding == encoding) return named.name;
  }
  return nullptr;
}

/// Leaves the failure standing. ICU's own callback would drop invisible characters, such as joiners.
void stopEncoding(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                  UConverterCallbackReason, UErrorCode*) {}

/// A converter that stops at what it cannot convert, instead of substituting.
Converter openConverter(const char* name) {
  if (!name) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name, &status));
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter.get(), stopEncoding, nullptr, nullptr, nullptr, &status);
  return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

/// Runs one of ICU's whole-buffer conversions: once to measure, once to fill.
template <class Output, class Input, class Conversion>
std::optional<Output> convert(Input input, NSStringEncoding encoding, Conversion conversion) {
  const Converter converter = openConverter(converterName(encoding));
  if (!converter || input.size() > INT32_MAX) return std::nullopt;
  const auto* const first = std::data(input);
  const auto inputLength = static_cast<int32_t>(input.size());

  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = conversion(converter.get(), nullptr, 0, first, inputLength, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;

  Output output(static_cast<std::size_t>(length), 0);
  status = U_ZERO_ERROR;
  conversion(converter.get(), output.data(), length, first, inputLength, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return output;
}

/// Reads one character and moves `index` past it; negative for an ill-formed sequence.
UChar32 nextCharacter(std::string_view bytes, std::size_t& index) {
  UChar32 character = 0;
  // NOLINTNEXTLINE(bugprone-inc-dec-in-conditions): the condition is inside ICU's macro.
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(bytes.data()), index, bytes.size(), character);
  return character;
}

/// Decodes UTF-8. `substitute` is given the first byte of each ill-formed sequence, and gives the
/// character to put in that byte's place or a negative number to give up.
template <class Substitute>
std::optional<std::u16string> decodeUTF8(std::string_view bytes, Substitute substitute) {
  std::u16string text(bytes.size(), 0);
  char16_t* output = text.data();
  std::size_t written = 0;
  for (std::size_t read = 0; read < bytes.size();) {
    const std::size_t start = read;
    UChar32 character = nextCharacter(bytes, read);
    if (character < 0) {
      character = substitute(static_cast<std::uint8_t>(bytes[start]));
      if (character < 0) return std::nullopt;
      read = start + 1;
    }
    U16_APPEND_UNSAFE(output, written, character);
  }
  text.resize(written);
  return text;
}

/// Encodes UTF-8. `substitute` is given each lone surrogate, and gives the bytes to put in its
/// place or nothing to give up.
template <class Substitute>
std::optional<std::string> encodeUTF8(std::u16string_view text, Substitute substitute) {
  std::string bytes;
  if (isASCII(text)) {
    bytes.resize(text.size());
    std::transform(text.begin(), text.end(), bytes.begin(),
                   [](char16_t unit) { return static_cast<char>(unit); });
    return bytes;
  }
  bytes.resize(text.size() * 3);  // No UTF-16 unit needs more.
  char* output = bytes.data();
  std::size_t written = 0;
  for (std::size_t read = 0; read < text.size();) {
    UChar32 character = 0;
    U16_NEXT(text, read, text.size(), character);
    if (!U_IS_SURROGATE(character)) {
      U8_APPEND_UNSAFE(output, written, character);
    } else if (const std::optional<std::string> other = substitute(character)) {
      written += other->copy(output + written, other->size());
    } else {
      return std::nullopt;
    }
  }
  bytes.resize(written);
  return bytes;
}

std::optional<std::string> encodedReplacement(UChar32 /*surrogate*/) { return "\uFFFD"; }

}  // namespace

bool isASCII(std::u16string_view text) {
  char16_t seen = 0;
  for (const char16_t unit : text) seen |= unit;
  return seen < 0x80;
}

std::optional<NSStringEncoding> encodingForCharsetName(const std::string& name) {
  // The name may come from a peer, and ICU would take anything but a known alias for a file to load,
  // and read the name only up to a NUL.
  if (name.find('\0') != std::string::npos) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const char* canonical = ucnv_getAlias(name.c_str(), 0, &status);
  if (!canonical || U_FAILURE(status)) return std::nullopt;

  const auto isSameConverter = [&](const char* other) {
    const char* otherCanonical = ucnv_getAlias(other, 0, &status);
    return otherCanonical && std::strcmp(otherCanonical, canonical) == 0;
  };
  for (const NamedEncoding& named : kNamedEncodings) {
    if (isSameConverter(named.name)) return named.encoding;
  }
  for (int32_t index = 0; index < ucnv_countAvailable(); ++index) {
    if (isSameConverter(ucnv_getAvailableName(index))) {
      return static_cast<NSStringEncoding>(kFirstOtherEncoding + static_cast<NSUInteger>(index));
    }
  }
  return std::nullopt;
}

std::optional<std::u16string> decodeText(std::string_view bytes, NSStringEncoding encoding) {
  if (encoding == NSUTF8StringEncoding) return decodeUTF8(bytes, [](std::uint8_t) { return U_SENTINEL; });
  if (encoding == NSISOLatin1StringEncoding) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return std::u16string(first, first + bytes.size());
  }
  return convert<std::u16string>(bytes, encoding, ucnv_toUChars);
}

std::optional<std::string> encodeText(std::u16string_view text, NSStringEncoding encoding) {
  if (encoding == NSASCIIStringEncoding && !isASCII(text)) return std::nullopt;
  if (encoding == NSASCIIStringEncoding || encoding == NSUTF8StringEncoding) {
    return encodeUTF8(text, [](UChar32) { return std::optional<std::string>(); });
  }
  return convert<std::string>(text, encoding, ucnv_fromUChars);
}

std::u16string toUTF16(std::string_view utf8) {
  return *decodeUTF8(utf8, [](std::uint8_t) { return kReplacementCharacter; });
}

std::string toUTF8(std::u16string_view text) { return *encodeUTF8(text, encodedReplacement); }

std::u16string decodeFileName(std::string_view bytes) {
  return *decodeUTF8(bytes, [](std::uint8_t byte) { return kEscapedByteBase + byte; });
}

std::optional<std::string> encodeFileName(std::u16string_view text) {
  return encodeUTF8(text, [](UChar32 surrogate) -> std::optional<std::string> {
    const UChar32 byte = surrogate - kEscapedByteBase;
    if (byte < 0x80 || byte > UINT8_MAX) return std::nullopt;
    return std::string(1, static_cast<char>(byte));
  });
}

}  // namespace zv
