// No text makes a URL's readers raise, and no edit of its path moves it to another host.

#include <cstdlib>

#include "ZVFoundation/Source/Core/Files/NSURL+ZVExtensions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zv;

  const Ref<NSString> text = std::string_view(reinterpret_cast<const char*>(bytes), size);
  text->stringByReplacingPercentEscapesUsingEncoding(NSUTF8StringEncoding);
  NSURL::URLWithString(text, NSURL::URLWithString("https://host/calendars/work/"));
  const Ref<NSURL> url = NSURL::URLWithString(text);
  if (!url) return 0;

  url->user();
  url->password();
  portInteger(url);
  queryDictionary(url);
  lastPathComponent(url);
  for (const auto& edited : {URLByAppendingPathComponent(url, text), URLByAppendingTrailingSlashToPath(url),
                             URLByDeletingLastPathComponent(url)}) {
    if (edited && !equalObjects(edited->host(), url->host())) std::abort();
  }
  return 0;
}
