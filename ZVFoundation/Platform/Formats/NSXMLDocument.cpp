/*
 * Gives read-only access to XML in two ways: as a libxml2 tree wrapped in element objects, or as
 * one field picked from each record while the parser reports its events. The document owns the
 * tree and frees it at its end. Elements only point into that tree, and each holds a reference to
 * the document, which keeps its node pointer valid.
 */
#include "ZVFoundation/Platform/Formats/NSXMLDocument.h"

#include <libxml/globals.h>
#include <libxml/tree.h>

#include "ZVFoundation/Platform/Formats/Private/XMLLibrary.h"
#include "ZVFoundation/Platform/Formats/Private/XMLParsing.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/Private/CText.h"

namespace zv {
namespace {

// `xmlFree` is a variable that holds a function pointer, so it cannot itself be a template
// argument.
void freeText(xmlChar* text) { xmlFree(text); }
using OwnedText = CHandle<xmlChar, freeText>;

xmlNode* asNode(void* node) { return static_cast<xmlNode*>(node); }

/// Collects the text of one field from each record, a record being a child of the root.
class FieldReader final : public XMLContentHandler {
 public:
  FieldReader(std::string record, std::string field, std::string uri)
      : _record(std::move(record)), _field(std::move(field)), _uri(std::move(uri)) {}

  // The root is at depth 0. If a record holds the field twice, with the texts A and B, only A is
  // collected: the record's start sets `_awaitsField`, and the end of the first field clears it
  // until the next record.
  void startElement(int depth, std::string_view localName, std::string_view uri) override {
    if (depth == kRecordDepth) _awaitsField = localName == _record && uri == _uri;
    if (depth == kFieldDepth && _awaitsField) _isInField = localName == _field && uri == _uri;
  }

  void endElement(int depth) override {
    if (depth != kFieldDepth || !_isInField) return;
    // An empty field adds an empty string, but a record without the field adds nothing, so
    // positions in the result need not match those of the records.
    _texts->addObject(Ref<NSString>(_text));
    _text.clear();
    _awaitsField = _isInField = false;
  }

  void characters(std::string_view text) override {
    // Text may come in several pieces, and from elements nested in the field, so it is gathered
    // until the field ends.
    if (_isInField) _text += text;
  }

  Ref<NSArray> texts() const { return _texts; }

 private:
  static constexpr int kRecordDepth = 1;
  static constexpr int kFieldDepth = 2;

  std::string _record;
  std::string _field;
  std::string _uri;
  bool _awaitsField = false;
  bool _isInField = false;
  std::string _text;
  Ref<NSMutableArray> _texts = NSMutableArray::array();
};

}  // namespace

NSXMLDocument::~NSXMLDocument() {
  const XMLLibraryUse use;
  // After a failed parse `_tree` is null, which `xmlFreeDoc` ignores.
  xmlFreeDoc(static_cast<xmlDoc*>(_tree));
}

Ref<NSXMLDocument> NSXMLDocument::initWithData(const Ref<NSData>& data, Ref<NSError>* error) {
  auto document = Ref<NSXMLDocument>::adopt(new NSXMLDocument);
  document->_tree = parseXMLTree(data, error);
  return document->_tree ? document : nullptr;
}

Ref<NSArray> NSXMLDocument::fieldOfEachRecord(const Ref<NSData>& data, const Ref<NSString>& record,
                                              const Ref<NSString>& field, const Ref<NSString>& uri,
                                              Ref<NSError>* error) {
  // An empty URI stands for no namespace.
  FieldReader reader(record->UTF8String(), field->UTF8String(), uri ? uri->UTF8String() : "");
  return parseXMLContent(data, reader, error) ? reader.texts() : nullptr;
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
  const std::optional<std::string> wanted = exactCString(*name);
  // A name that has no exact C string matches nothing; cut short at a NUL, it could match some
  // other attribute.
  if (!wanted) return nullptr;
  // The text is a copy that the caller must free, hence `OwnedText`.
  const OwnedText text(xmlGetProp(asNode(_node), reinterpret_cast<const xmlChar*>(wanted->c_str())));
  return asChars(text.get());
}

template <class Predicate>
Ref<NSArray> NSXMLElement::childElementsWhere(Predicate isWanted) const {
  NSArray::Storage elements;
  // These libxml2 calls step over text, comments and other nodes that are not elements.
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
  // Each call that returns an element makes a new wrapper, so equality and the hash go by the
  // node.
  return element && element->_node == _node;
}

NSUInteger NSXMLElement::hash() const { return std::hash<void*>{}(_node); }

Ref<NSString> NSXMLElement::description() const {
  const XMLLibraryUse use;
  const CHandle<xmlBuffer, xmlBufferFree> buffer(xmlBufferCreate());
  // The two zeros are the indentation level and the format flag, so no whitespace is added.
  xmlNodeDump(buffer.get(), asNode(_node)->doc, asNode(_node), 0, 0);
  return asChars(xmlBufferContent(buffer.get()));
}

}  // namespace zv
