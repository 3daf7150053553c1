#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"
#include "ZVFoundation/Source/Network/NSXMLDocument+ZVExtensions.h"
#include "ZVFoundation/Source/Network/Private/Multistatus.h"

namespace zv {

Ref<NSMutableDictionary> DAVPropertyElementsKeyedByHREF(const Ref<NSXMLDocument>& self) {
  if (!self) return nullptr;
  auto propertiesByHREF = NSMutableDictionary::dictionary();
  for (const auto& element : DAVChildren(*self->rootElement(), "response")) {
    const auto response = cast<NSXMLElement>(element);
    const auto href = DAVChildText(*response, "href");
    if (!href) continue;

    for (const auto& child : DAVChildren(*response, "propstat")) {
      const auto propstat = cast<NSXMLElement>(child);
      if (beginsWithString(DAVChildText(*propstat, "status"), "HTTP/1.1 200")) {
        propertiesByHREF->setObject(DAVChildren(*propstat, "prop"), href);
      }
    }
  }
  return propertiesByHREF;
}

}  // namespace zv
