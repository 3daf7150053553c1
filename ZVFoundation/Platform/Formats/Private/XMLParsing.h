#pragma once

#include <libxml/tree.h>

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {

inline const char* asChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

/// Takes a document's content as it is read.
class XMLContentHandler {
 public:
  virtual ~XMLContentHandler() = default;

  /// The root has depth 0, and `uri` is empty outside any namespace.
  virtual void startElement(int depth, std::string_view localName, std::string_view uri) = 0;
  virtual void endElement(int depth) = 0;
  /// Text comes in pieces of any size.
  virtual void characters(std::string_view text) = 0;
};

/// The tree of a document, which the caller frees. Null, with an error, for what `NSXMLDocument` refuses.
xmlDoc* parseXMLTree(const Ref<NSData>& data, Ref<NSError>* error);

/// Reads the same documents without building a tree. After a failure, what `handler` got is of no use.
/// What `handler` throws is thrown on once libxml2 has returned, and the handler is told nothing more; a
/// foreign exception, which cannot be kept, is logged and fails the parse. A handler that ends its thread
/// ends the process, as libxml2 cannot be left half way.
bool parseXMLContent(const Ref<NSData>& data, XMLContentHandler& handler, Ref<NSError>* error);

}  // namespace zv
