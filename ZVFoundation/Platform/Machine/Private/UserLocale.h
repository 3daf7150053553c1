#pragma once

#include <string>
#include <vector>

namespace zv {

/// The user's locale for one category ("LC_TIME", "LC_COLLATE", ...), such as "de_DE", from
/// `LC_ALL`, the category's own variable or `LANG`. The C and POSIX locales count as "en_US". A null
/// category has no variable of its own.
std::string userLocaleIdentifier(const char* category);

/// The languages in which the user wants messages, best first, each followed by its shorter form:
/// "de_AT", "de".
std::vector<std::string> preferredLanguages();

}  // namespace zv
