// No reply makes the readers of headers and of multistatus documents raise. The same bytes are read
// as both. Reading the hrefs with and without a tree gives the same.

#include <cstdlib>

#include "ZVFoundation/Source/Network/NSXMLDocument+ZVExtensions.h"
#include "ZVFoundation/Source/Network/Private/Multistatus.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"

namespace zv {
namespace {

Ref<NSArray> hrefsInTree(const NSXMLDocument& document) {
  auto hrefs = NSMutableArray::array();
  for (const auto& response : DAVChildren(*document.rootElement(), "response")) {
    if (const auto href = DAVChildText(*cast<NSXMLElement>(response), "href")) hrefs->addObject(href);
  }
  return hrefs;
}

}  // namespace
}  // namespace zv

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zv;

  static const ZVCURL transfer(nullptr, nullptr, nullptr);
  const auto reply = NSData::dataWithBytes(bytes, size);
  if (!transfer.responseForServerHTTPHeaders(reply) || !transfer.dictionaryForServerHTTPHeaders(reply))
    std::abort();

  const auto document = NSXMLDocument::initWithData(reply);
  const auto hrefs = NSXMLDocument::fieldOfEachRecord(reply, "response", "href", "DAV:");
  if (!document != !hrefs) std::abort();
  if (!document) return 0;
  if (!hrefs->isEqual(hrefsInTree(*document))) std::abort();
  DAVPropertyElementsKeyedByHREF(document)->description();
  for (const auto& member :
       membersOfCollection(*NSURL::URLWithString("https://host:8443/cal/"), reply, nullptr)) {
    const auto scheme = cast<NSURL>(member)->scheme();
    if (scheme != "http" && scheme != "https") std::abort();
  }
  return 0;
}
