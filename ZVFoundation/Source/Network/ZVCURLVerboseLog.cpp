#include <algorithm>
#include <mutex>

#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Source/Network/Private/ZVCURLCallbacks.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"

namespace zv {
namespace {

constexpr const char* kSecretMark = "<hidden>";
constexpr std::string_view kSecretLineStarts[] = {
    "Authorization:", "Proxy-Authorization:", "Cookie:", "Set-Cookie:", "PASS "};

/// libcurl quotes URLs as they are when it is redirected or talks to a proxy.
std::string withoutURLPasswords(std::string text) {
  constexpr std::string_view kBeforeAuthority = "://";
  for (auto start = text.find(kBeforeAuthority); start != std::string::npos;
       start = text.find(kBeforeAuthority, start)) {
    start += kBeforeAuthority.size();
    const auto authority =
        std::string_view(text).substr(start, text.find_first_of("/?# \r\n", start) - start);
    const auto colon = authority.find(':');
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos && colon < at) {
      text.replace(start + colon + 1, at - colon - 1, kSecretMark);
    }
  }
  return text;
}

char lowerCase(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

std::string withoutSecrets(std::string_view line) {
  for (const auto start : kSecretLineStarts) {
    if (std::ranges::equal(line.substr(0, start.size()), start, {}, lowerCase, lowerCase)) {
      return std::string(line.substr(0, start.size())) + (start.ends_with(' ') ? "" : " ") + kSecretMark;
    }
  }
  return withoutURLPasswords(std::string(line));
}

void logEntry(const char* format, std::string_view bytes) {
  NSLog(format, NSString::stringWithBytes(bytes, NSUTF8StringEncoding));
}

/// Empty pieces count, the one after the last line feed included.
template <class Visitor>
void forEachLine(std::string_view text, Visitor visit) {
  for (auto end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    visit(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  visit(text);
}

void logChunk(curl_infotype type, std::string_view chunk) {
  const bool logsData = NSUserDefaults::standardUserDefaults().boolForKey(ZVCURLVerboseModeLogData);

  // Keeps the entries of one chunk together.
  static Immortal<std::mutex> mutex;
  const std::lock_guard lock(*mutex);
  switch (type) {
    case CURLINFO_TEXT:
      logEntry("Info:         %@", withoutSecrets(chunk));
      break;
    case CURLINFO_HEADER_IN:
      logEntry("Header Rec'd: %@", withoutSecrets(chunk));
      break;
    case CURLINFO_HEADER_OUT:
      forEachLine(chunk, [](auto line) { logEntry("Header Sent:  %@", withoutSecrets(line)); });
      break;
    case CURLINFO_DATA_IN:
      if (logsData) forEachLine(chunk, [](auto line) { logEntry("Data In:      %@", line); });
      break;
    case CURLINFO_DATA_OUT:
      if (logsData) logEntry("Data Out:     %@", chunk);
      break;
    default:
      break;
  }
}

}  // namespace

int ZVCURLDebugCallback(CURL* /*easy*/, curl_infotype type, char* bytes, std::size_t length,
                        void* /*transfer*/) {
  // A thread that ends here ends through libcurl's frames too; a transfer does not fail for its log.
  handlingExceptions([&] { logChunk(type, {bytes, length}); }, [] {});
  return 0;
}

}  // namespace zv
