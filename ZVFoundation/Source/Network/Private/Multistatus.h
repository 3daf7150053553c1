#pragma once

#include "ZVFoundation/Platform/Formats/NSXMLDocument.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// The children of this name in the namespace "DAV:".
Ref<NSArray> DAVChildren(const NSXMLElement& parent, const Ref<NSString>& name);

/// The text of the first of them; nil when there is none.
Ref<NSString> DAVChildText(const NSXMLElement& parent, const Ref<NSString>& name);

/// The URLs of a multistatus other than `collection` itself and the root. An href that is neither an
/// HTTP URL nor an absolute path is skipped. Nil, with an error, when the document does not parse.
Ref<NSArray> membersOfCollection(const NSURL& collection, const Ref<NSData>& multistatus,
                                 Ref<NSError>* error);

}  // namespace zv
