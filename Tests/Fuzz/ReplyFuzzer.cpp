// No reply makes the readers of headers and of multistatus documents raise. The same bytes are read
// as both.

#include <cstdlib>

#include "ZVFoundation/Source/Network/NSXMLDocument+ZVExtensions.h"
#include "ZVFoundation/Source/Network/Private/Multistatus.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zv;

  static const ZVCURL transfer(nullptr, nullptr, nullptr);
  const auto reply = NSData::dataWithBytes(bytes, size);
  if (!transfer.responseForServerHTTPHeaders(reply) || !transfer.dictionaryForServerHTTPHeaders(reply))
    std::abort();

  const auto document = NSXMLDocument::initWithData(reply);
  if (!document) return 0;
  DAVPropertyElementsKeyedByHREF(document)->description();
  for (const auto& member : membersOfCollection(*NSURL::URLWithString("https://host:8443/cal/"), *document)) {
    const auto scheme = cast<NSURL>(member)->scheme();
    if (scheme != "http" && scheme != "https") std::abort();
  }
  return 0;
}
