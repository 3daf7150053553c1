#pragma once

#include "ZVFoundation/Platform/Formats/NSXMLDocument.h"

namespace zv {

/// Reads a WebDAV multistatus: for each href, as the server wrote it, the array of "prop" elements of
/// its last propstat whose status begins "HTTP/1.1 200". Empty for any other document; nil for nil.
ZV_EXPORT Ref<NSMutableDictionary> DAVPropertyElementsKeyedByHREF(const Ref<NSXMLDocument>& self);

}  // namespace zv
