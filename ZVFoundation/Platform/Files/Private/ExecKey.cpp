#include "ZVFoundation/Platform/Files/Private/ExecKey.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

/// An entry cannot hold control characters or stray bytes, and a program's name may not hold "=". The
/// other characters have escapes, but the desktops that start entries disagree on how to read them.
bool canBeQuoted(const std::string& argument) {
  return g_utf8_validate(argument.c_str(), -1, nullptr) &&
         argument.find_first_of("=%\"`$\\") == std::string::npos &&
         std::ranges::none_of(argument, [](char byte) { return g_ascii_iscntrl(byte); });
}

std::string quotedCommand(const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& argument : command) line += (line.empty() ? "\"" : " \"") + argument + '"';
  return line;
}

/// The same command, spelled in characters that every desktop passes on unchanged.
std::vector<std::string> throughShell(const std::vector<std::string>& command) {
  std::string script = "exec";
  for (const std::string& argument : command) {
    script += ' ';
    script += CHandle<char, g_free>(g_shell_quote(argument.c_str())).get();
  }
  const CHandle<char, g_free> encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(script.data()), script.size()));
  return {"/bin/sh", "-c", std::string("echo ") + encoded.get() + " | base64 -d | /bin/sh"};
}

/// Passes over the "env NAME=value" with which many entries begin.
const char* programAmong(char** arguments) {
  if (std::filesystem::path(*arguments).filename() != "env") return *arguments;
  do {
    ++arguments;
  } while (*arguments &&
           (**arguments == '-' || std::string_view(*arguments).find('=') != std::string_view::npos));
  return *arguments;
}

}  // namespace

std::string execKeyForCommand(const std::vector<std::string>& command) {
  return quotedCommand(std::ranges::all_of(command, canBeQuoted) ? command : throughShell(command));
}

std::optional<std::string> programOfExecKey(const std::string& value) {
  char** words = nullptr;
  if (!g_shell_parse_argv(value.c_str(), nullptr, &words, nullptr)) return std::nullopt;
  const CHandle<char*, g_strfreev> arguments(words);

  const Ref<NSString> program = programAmong(arguments.get());
  if (!program) return std::nullopt;
  const auto name = program->stringByReplacingOccurrencesOfString("%%", "%", NSLiteralSearch);
  const CHandle<char, g_free> file(g_find_program_in_path(name->UTF8String().c_str()));
  return file ? std::optional<std::string>(file.get()) : std::nullopt;
}

}  // namespace zv
