#include "ZVFoundation/Platform/Formats/NSXMLDocument.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>

#include "ZVFoundation/Platform/Formats/Private/XMLLibrary.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Values/NSCharacterSet.h"

namespace zv {
namespace {

constexpr int kMaxElementDepth = 512;

/// Large text is allowed; the limits that guard against hostile documents are the hooks below.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_COMPACT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

void freeText(xmlChar* text) { xmlFree(text); }
using OwnedText = CHandle<xmlChar, freeText>;

const char* asChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

/// Makes the parse fail, from inside one of its callbacks. The parser's private field keeps the reason.
void noteRefusal(void* context, const char* reason) {
  static_cast<xmlParserCtxt*>(context)->_private = const_cast<char*>(reason);
}

/// The same, and reads no further.
void refuse(void* context, const char* reason) {
  noteRefusal(context, reason);
  xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

void refuseDeclarations(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  // Declarations can reach for files, nest without end, or multiply the document many times over.
  const xmlChar* next = static_cast<xmlParserCtxt*>(context)->input->cur;
  if (*next == '[') refuse(context, "The document has a type definition of its own.");
}

void refuseUnknownEntity(void* context, const xmlChar*) {
  // The parser would leave it out in silence, since a definition that is never loaded might hold it.
  // It is in the middle of a text or a value, and must not be stopped there.
  noteRefusal(context, "The document refers to an entity that it does not define.");
}

void startElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri,
                  int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                  const xmlChar** attributes) {
  if (static_cast<xmlParserCtxt*>(context)->nodeNr >= kMaxElementDepth) {
    refuse(context, "The document is nested too deeply.");
    return;
  }
  xmlSAX2StartElementNs(context, name, prefix, uri, namespaceCount, namespaces, attributeCount,
                        defaultedCount, attributes);
}

Ref<NSError> parseError(int code, const Ref<NSString>& text) {
  return NSError::errorWithDescription(
      NSXMLParserErrorDomain, code,
      text->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceAndNewlineCharacterSet()));
}

Ref<NSError> parseError(xmlParserCtxt& parser) {
  if (parser._private) return parseError(XML_ERR_USER_STOP, static_cast<const char*>(parser._private));
  const xmlError* last = xmlCtxtGetLastError(&parser);
  if (!last || !last->message) return parseError(XML_ERR_INTERNAL_ERROR, "The document is not well-formed.");
  return parseError(last->code, NSString::stringWithFormat("Line %d: %s", last->line, last->message));
}

/// Keeps libxml2's own complaints, on this thread, off the host's standard error while it lives.
class QuietErrors {
 public:
  QuietErrors() {
    xmlSetStructuredErrorFunc(nullptr, [](void*, auto*) {});
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;
  ~QuietErrors() { xmlSetStructuredErrorFunc(_context, _handler); }

 private:
  void* _context = xmlStructuredErrorContext;
  xmlStructuredErrorFunc _handler = xmlStructuredError;
};

xmlNode* asNode(void* node) { return static_cast<xmlNode*>(node); }

}  // namespace

NSXMLDocument::~NSXMLDocument() {
  const XMLLibraryUse use;
  xmlFreeDoc(static_cast<xmlDoc*>(_tree));
}

Ref<NSXMLDocument> NSXMLDocument::initWithData(const Ref<NSData>& data, Ref<NSError>* error) {
  if (!data || data->length() == 0) {
    return failWith(error, parseError(XML_ERR_DOCUMENT_EMPTY, "The document is empty."));
  }
  if (data->length() > INT_MAX) {
    return failWith(error, parseError(XML_ERR_NO_MEMORY, "The document is too large."));
  }

  const XMLLibraryUse use;
  const QuietErrors quiet;
  const CHandle<xmlParserCtxt, xmlFreeParserCtxt> parser(xmlNewParserCtxt());
  if (!parser) throw std::bad_alloc();
  parser->sax->internalSubset = refuseDeclarations;
  parser->sax->externalSubset = nullptr;
  parser->sax->reference = refuseUnknownEntity;
  parser->sax->startElementNs = startElement;

  const std::string_view bytes = data->view();
  CHandle<xmlDoc, xmlFreeDoc> tree(xmlCtxtReadMemory(
      parser.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kParseOptions));
  if (!tree || parser->_private || !xmlDocGetRootElement(tree.get())) {
    return failWith(error, parseError(*parser));
  }
  return Ref<NSXMLDocument>::adopt(new NSXMLDocument(tree.release()));
}

Ref<NSXMLElement> NSXMLDocument::rootElement() const {
  return Ref<NSXMLElement>::adopt(new NSXMLElement(this, xmlDocGetRootElement(static_cast<xmlDoc*>(_tree))));
}

Ref<NSString> NSXMLElement::localName() const { return asChars(asNode(_node)->name); }

Ref<NSString> NSXMLElement::URI() const {
  const xmlNs* space = asNode(_node)->ns;
  return space ? asChars(space->href) : nullptr;
}

Ref<NSString> NSXMLElement::stringValue() const {
  const OwnedText text(xmlNodeGetContent(asNode(_node)));
  return text ? asChars(text.get()) : "";
}

Ref<NSString> NSXMLElement::attributeForName(const Ref<NSString>& name) const {
  const OwnedText text(
      xmlGetProp(asNode(_node), reinterpret_cast<const xmlChar*>(name->UTF8String().c_str())));
  return asChars(text.get());
}

template <class Predicate>
Ref<NSArray> NSXMLElement::childElementsWhere(Predicate isWanted) const {
  NSArray::Storage elements;
  for (xmlNode* child = xmlFirstElementChild(asNode(_node)); child; child = xmlNextElementSibling(child)) {
    if (isWanted(*child)) elements.push_back(Ref<NSObject>::adopt(new NSXMLElement(_document, child)));
  }
  return make<NSArray>(std::move(elements));
}

Ref<NSArray> NSXMLElement::childElements() const {
  return childElementsWhere([](const xmlNode&) { return true; });
}

Ref<NSArray> NSXMLElement::elementsForLocalName(const Ref<NSString>& name, const Ref<NSString>& uri) const {
  const std::string wantedName = name->UTF8String();
  const std::string wantedURI = uri ? uri->UTF8String() : "";
  return childElementsWhere([&](const xmlNode& child) {
    return wantedName == asChars(child.name) &&
           wantedURI == (child.ns && child.ns->href ? asChars(child.ns->href) : "");
  });
}

bool NSXMLElement::isEqual(const Ref<NSObject>& other) const {
  const auto element = cast<NSXMLElement>(other);
  return element && element->_node == _node;
}

NSUInteger NSXMLElement::hash() const { return std::hash<void*>{}(_node); }

Ref<NSString> NSXMLElement::description() const {
  const XMLLibraryUse use;
  const CHandle<xmlBuffer, xmlBufferFree> buffer(xmlBufferCreate());
  xmlNodeDump(buffer.get(), asNode(_node)->doc, asNode(_node), 0, 0);
  return asChars(xmlBufferContent(buffer.get()));
}

}  // namespace zv
