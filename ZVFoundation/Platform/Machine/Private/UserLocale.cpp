#include "ZVFoundation/Platform/Machine/Private/UserLocale.h"

#include <cstdlib>
#include <sstream>

namespace zv {
namespace {

constexpr const char* kDefaultLocale = "en_US";

/// "de_DE.UTF-8@euro" is "de_DE".
std::string withoutCodeset(const std::string& locale) { return locale.substr(0, locale.find_first_of(".@")); }

/// Empty for the C and POSIX locales.
std::string chosenLocale(const char* category) {
  for (const char* variable : {"LC_ALL", category, "LANG"}) {
    const char* value = variable ? std::getenv(variable) : nullptr;
    if (!value || !*value) continue;
    const std::string locale = withoutCodeset(value);
    return locale == "C" || locale == "POSIX" ? std::string() : locale;
  }
  return {};
}

}  // namespace

std::string userLocaleIdentifier(const char* category) {
  const std::string locale = chosenLocale(category);
  return locale.empty() ? kDefaultLocale : locale;
}

std::vector<std::string> preferredLanguages() {
  // As everywhere on the desktop, LANGUAGE counts only beside a real locale.
  const char* list = chosenLocale("LC_MESSAGES").empty() ? nullptr : std::getenv("LANGUAGE");
  std::istringstream entries(std::string(list ? list : "") + ':' + userLocaleIdentifier("LC_MESSAGES"));

  std::vector<std::string> languages;
  for (std::string entry; std::getline(entries, entry, ':');) {
    const std::string language = withoutCodeset(entry);
    if (language.empty() || language.find('/') != std::string::npos) continue;
    languages.push_back(language);
    if (const auto region = language.find('_'); region != std::string::npos) {
      languages.push_back(language.substr(0, region));
    }
  }
  return languages;
}

}  // namespace zv
