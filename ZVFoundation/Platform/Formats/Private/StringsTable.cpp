#include "ZVFoundation/Platform/Formats/Private/StringsTable.h"

#include <algorithm>
#include <string>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

void skipPast(std::string_view& text, std::string_view end) {
  const std::size_t found = text.find(end);
  text.remove_prefix(found == std::string_view::npos ? text.size() : found + end.size());
}

/// Passes over blanks and comments, and then over `expected` if that comes next.
bool take(std::string_view& text, char expected) {
  while (true) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    if (!text.starts_with("/*") && !text.starts_with("//")) break;
    skipPast(text, text.starts_with("/*") ? "*/" : "\n");
  }
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(1);
  return true;
}

char unescaped(char letter) {
  switch (letter) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    default:
      return letter;
  }
}

Ref<NSString> takeQuoted(std::string_view& text) {
  if (!take(text, '"')) return nullptr;
  std::string value;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      text.remove_prefix(i + 1);
      return value;
    }
    value += text[i] == '\\' && i + 1 < text.size() ? unescaped(text[++i]) : text[i];
  }
  return nullptr;
}

}  // namespace

Ref<NSDictionary> readStringsTable(const Ref<NSData>& data) {
  auto table = NSMutableDictionary::dictionary();
  std::string_view text = data ? data->view() : std::string_view();
  constexpr std::string_view kByteOrderMark = "\uFEFF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

  while (const Ref<NSString> key = takeQuoted(text)) {
    const Ref<NSString> value = take(text, '=') ? takeQuoted(text) : nullptr;
    if (!value || !take(text, ';')) break;
    table->setObject(value, key);
  }
  return table;
}

}  // namespace zv
