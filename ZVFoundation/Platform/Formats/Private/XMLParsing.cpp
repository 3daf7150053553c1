#include "ZVFoundation/Platform/Formats/Private/XMLParsing.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <climits>
#include <exception>

#include "ZVFoundation/Platform/Formats/NSXMLDocument.h"
#include "ZVFoundation/Platform/Formats/Private/XMLLibrary.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Platform/Values/NSCharacterSet.h"

namespace zv {
namespace {

constexpr int kMaxElementDepth = 512;

/// Large text is allowed; the limits that guard against hostile documents are the hooks below.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_COMPACT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

/// What the callbacks of one parse share, in the parser's private field.
struct Reading {
  /// Null when a tree is built.
  XMLContentHandler* handler = nullptr;
  int depth = 0;
  /// Set to make the parse fail.
  const char* refusal = nullptr;
  std::exception_ptr exception = nullptr;
};

Reading& readingOf(void* context) {
  return *static_cast<Reading*>(static_cast<xmlParserCtxt*>(context)->_private);
}

/// Makes the parse fail, and reads no further.
void refuse(void* context, const char* reason) {
  readingOf(context).refusal = reason;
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
  readingOf(context).refusal = "The document refers to an entity that it does not define.";
}

/// Holds back what the handler throws, which must not pass through libxml2, and tells it nothing more.
/// A foreign exception cannot be held back: it is logged, and the parse fails.
template <class Call>
void tellHandler(Reading& reading, Call call) noexcept {
  if (reading.exception || reading.refusal) return;
  handlingExceptionsInside(
      "a callback of the XML parser", [&] { call(*reading.handler); },
      [&] {
        if (isForeignException()) {
          NSLog("An exception was raised while a document was read: %@", describeCurrentException());
          reading.refusal = "A foreign exception was raised while the document was read.";
        } else {
          reading.exception = std::current_exception();
        }
      });
}

void startElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri,
                  int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                  const xmlChar** attributes) {
  Reading& reading = readingOf(context);
  const int depth = reading.depth++;
  if (depth >= kMaxElementDepth) {
    refuse(context, "The document is nested too deeply.");
  } else if (reading.handler) {
    tellHandler(reading,
                [&](auto& handler) { handler.startElement(depth, asChars(name), uri ? asChars(uri) : ""); });
  } else {
    xmlSAX2StartElementNs(context, name, prefix, uri, namespaceCount, namespaces, attributeCount,
                          defaultedCount, attributes);
  }
}

void endElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri) {
  Reading& reading = readingOf(context);
  const int depth = --reading.depth;
  if (reading.handler) {
    tellHandler(reading, [&](auto& handler) { handler.endElement(depth); });
  } else {
    xmlSAX2EndElementNs(context, name, prefix, uri);
  }
}

void handOnText(void* context, const xmlChar* text, int length) {
  tellHandler(readingOf(context),
              [&](auto& handler) { handler.characters({asChars(text), static_cast<std::size_t>(length)}); });
}

void installHooks(xmlSAXHandler& hooks, const Reading& reading) {
  hooks.internalSubset = refuseDeclarations;
  hooks.externalSubset = nullptr;
  hooks.reference = refuseUnknownEntity;
  hooks.startElementNs = startElement;
  hooks.endElementNs = endElement;
  if (!reading.handler) return;
  hooks.characters = hooks.ignorableWhitespace = hooks.cdataBlock = handOnText;
  hooks.comment = nullptr;
  hooks.processingInstruction = nullptr;
}

Ref<NSError> parseError(int code, const Ref<NSString>& text) {
  return NSError::errorWithDescription(
      NSXMLParserErrorDomain, code,
      text->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceAndNewlineCharacterSet()));
}

Ref<NSError> parseError(xmlParserCtxt& parser) {
  if (const char* refusal = readingOf(&parser).refusal) return parseError(XML_ERR_USER_STOP, refusal);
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

using OwnedTree = CHandle<xmlDoc, xmlFreeDoc>;

/// Call it, and free the result, during an `XMLLibraryUse`. With a handler, the tree has no elements.
OwnedTree parse(const Ref<NSData>& data, XMLContentHandler* handler, Ref<NSError>* error) {
  if (!data || data->length() == 0) {
    return failWith(error, parseError(XML_ERR_DOCUMENT_EMPTY, "The document is empty."));
  }
  if (data->length() > INT_MAX) {
    return failWith(error, parseError(XML_ERR_NO_MEMORY, "The document is too large."));
  }

  const QuietErrors quiet;
  Reading reading{.handler = handler};
  const CHandle<xmlParserCtxt, xmlFreeParserCtxt> parser(xmlNewParserCtxt());
  if (!parser) throw std::bad_alloc();
  parser->_private = &reading;
  installHooks(*parser->sax, reading);

  const std::string_view bytes = data->view();
  OwnedTree tree(xmlCtxtReadMemory(parser.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                   nullptr, kParseOptions));
  if (reading.exception) std::rethrow_exception(reading.exception);
  if (!tree || reading.refusal || (!handler && !xmlDocGetRootElement(tree.get()))) {
    return failWith(error, parseError(*parser));
  }
  return tree;
}

}  // namespace

xmlDoc* parseXMLTree(const Ref<NSData>& data, Ref<NSError>* error) {
  const XMLLibraryUse use;
  return parse(data, nullptr, error).release();
}

bool parseXMLContent(const Ref<NSData>& data, XMLContentHandler& handler, Ref<NSError>* error) {
  const XMLLibraryUse use;
  return parse(data, &handler, error) != nullptr;
}

}  // namespace zv
