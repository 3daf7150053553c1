#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Writes `&`, `<`, `>`, both quotation marks and the no-break space as entities, and every other
/// unit from U+007F up as a decimal reference. The references are signed 16-bit numbers (U+FFFC
/// gives "&#-4;"): stored text and peers rely on it, but other parsers do not read the negative ones.
ZV_EXPORT Ref<NSMutableString> SGMLEncodedString(const Ref<NSString>& self);

/// The inverse of `SGMLEncodedString`. An entity runs from an "&" to the next ";". One that is
/// neither of the six nor a decimal reference, such as "&copy;" or "&#x41;", is copied as it is.
ZV_EXPORT Ref<NSMutableString> SGMLDecodedString(const Ref<NSString>& self);

/// The text as the value of one argument of a URL's query: a space becomes "+", and whatever could
/// end the value or change its meaning is percent-escaped in UTF-8. Nil when there is no UTF-8 form.
ZV_EXPORT Ref<NSString> stringForUseInHTTPGetArguments(const Ref<NSString>& self);

/// Puts a backslash before each backslash, quotation mark, line end and tab. This is safe only
/// inside a quoted literal of an SQL dialect in which a backslash escapes the next character.
ZV_EXPORT Ref<NSString> escapedSQLString(const Ref<NSString>& self);
/// The same in place.
ZV_EXPORT void escapeForSQL(const Ref<NSMutableString>& self);

}  // namespace zv
