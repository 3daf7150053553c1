#pragma once

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string_view>
#include <vector>

namespace zv {

/// What `translatePercentFormat` gives for "%w", the weekday from 0 for Sunday. Unicode patterns
/// have no such field; this is their nearest.
inline constexpr const char16_t* kWeekdayNumberPattern = u"e";

/// A Unicode date pattern for each conversion of `format` and for each text between them. They stay
/// apart because two fields of one letter would merge. An unknown conversion stands for itself.
std::vector<icu::UnicodeString> translatePercentFormat(std::u16string_view format, const icu::Locale& locale);

}  // namespace zv
