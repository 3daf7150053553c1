#pragma once

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {

/// The domain of a document that does not parse; the code is the parser's.
inline constexpr const char* NSXMLParserErrorDomain = "NSXMLParserErrorDomain";

class NSXMLElement;

/// A parsed XML document, read-only. Parsing loads nothing from outside, and refuses a document
/// that has declarations of its own, uses an entity beyond XML's five, or is nested without end.
class ZV_EXPORT NSXMLDocument : public NSObject {
 public:
  ~NSXMLDocument() override;

  /// Nil, with an error, when `data` is nil or not well-formed.
  static Ref<NSXMLDocument> initWithData(const Ref<NSData>& data, Ref<NSError>* error = nullptr);

  /// For each child of the root named `record`, the text of its first child named `field`, if it has
  /// one; both names are in the namespace `uri`. It fails as `initWithData` does, but builds no tree.
  static Ref<NSArray> fieldOfEachRecord(const Ref<NSData>& data, const Ref<NSString>& record,
                                        const Ref<NSString>& field, const Ref<NSString>& uri,
                                        Ref<NSError>* error = nullptr);

  Ref<NSXMLElement> rootElement() const;

 private:
  NSXMLDocument() = default;

  void* _tree = nullptr;
};

/// An element of a document, which it keeps alive.
class ZV_EXPORT NSXMLElement : public NSObject {
 public:
  Ref<NSString> localName() const;
  /// The namespace; nil when there is none.
  Ref<NSString> URI() const;
  /// All the text inside the element, at any depth.
  Ref<NSString> stringValue() const;
  /// Nil when the element has no such attribute.
  Ref<NSString> attributeForName(const Ref<NSString>& name) const;

  /// The child elements, in document order.
  Ref<NSArray> childElements() const;
  /// Those with this name in this namespace; a nil `uri` is no namespace.
  Ref<NSArray> elementsForLocalName(const Ref<NSString>& name, const Ref<NSString>& uri) const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  /// The element as XML text.
  Ref<NSString> description() const override;

 private:
  friend class NSXMLDocument;

  NSXMLElement(Ref<NSXMLDocument> document, void* node) : _document(std::move(document)), _node(node) {}

  template <class Predicate>
  Ref<NSArray> childElementsWhere(Predicate isWanted) const;

  Ref<NSXMLDocument> _document;
  void* _node;
};

}  // namespace zv
