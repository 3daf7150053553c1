#include <glib.h>

#include <charconv>

#include "ZVFoundation/Platform/Formats/NSXMLDocument.h"
#include "ZVFoundation/Platform/Formats/Private/PropertyListForms.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Values/NSCharacterSet.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"

namespace zv {
namespace {

[[noreturn]] void failOn(const NSXMLElement& element) {
  throw PropertyListFailure("The property list holds a malformed or misplaced <" +
                            element.localName()->UTF8String() + ">.");
}

std::string trimmedText(const NSXMLElement& element) {
  const auto& blanks = NSCharacterSet::whitespaceAndNewlineCharacterSet();
  return element.stringValue()->stringByTrimmingCharactersInSet(blanks)->UTF8String();
}

template <class T>
Ref<NSNumber> wholeTextAs(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  T value{};
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size() ? make<NSNumber>(value) : nullptr;
}

Ref<NSNumber> integerFrom(const std::string& text) {
  return text.starts_with('-') ? wholeTextAs<NSInteger>(text) : wholeTextAs<NSUInteger>(text);
}

Ref<NSDate> dateFrom(const std::string& text) {
  const CHandle<GDateTime, g_date_time_unref> time(g_date_time_new_from_iso8601(text.c_str(), nullptr));
  return time ? NSDate::dateWithTimeIntervalSince1970(static_cast<double>(g_date_time_to_unix(time.get())))
              : nullptr;
}

Ref<NSData> dataFrom(std::string text) {
  std::erase_if(text, [](char character) { return g_ascii_isspace(character); });
  // The decoder passes over whatever it does not understand, so the text is checked first.
  const auto isDigit = [](char character) {
    return g_ascii_isalnum(character) || character == '+' || character == '/';
  };
  const std::string_view padding(std::find_if_not(text.begin(), text.end(), isDigit), text.end());
  if (text.size() % 4 != 0 || !std::string_view("==").starts_with(padding)) return nullptr;
  gsize length = 0;
  if (!text.empty()) g_base64_decode_inplace(text.data(), &length);
  return NSData::dataWithBytes(text.data(), length);
}

/// Nil when the element is malformed, or no value at all.
Ref<NSObject> readLeaf(const NSXMLElement& element, const std::u16string_view name) {
  if (element.childElements()->count() > 0) return nullptr;
  if (name == u"string") return element.stringValue();
  if (name == u"true" || name == u"false") return NSNumber::numberWithBool(name == u"true");
  if (name == u"integer") return integerFrom(trimmedText(element));
  if (name == u"real") return wholeTextAs<double>(trimmedText(element));
  if (name == u"date") return dateFrom(trimmedText(element));
  if (name == u"data") return dataFrom(element.stringValue()->UTF8String());
  return nullptr;
}

class Reader {
 public:
  explicit Reader(NSPropertyListMutabilityOptions mutability) : _mutability(mutability) {}

  Ref<NSObject> read(const NSXMLElement& element, int depth) const {
    if (depth > kMaxPropertyListDepth) throw PropertyListFailure("The property list is nested too deeply.");
    const Ref<NSString> name = element.localName();
    if (name == u"array") return readArray(element, depth);
    if (name == u"dict") return readDictionary(element, depth);
    Ref<NSObject> leaf = readLeaf(element, name->characters());
    if (!leaf) failOn(element);
    return leaf;
  }

 private:
  Ref<NSObject> readArray(const NSXMLElement& element, int depth) const {
    auto array = NSMutableArray::array();
    for (const auto& child : element.childElements()) {
      array->addObject(read(*cast<NSXMLElement>(child), depth + 1));
    }
    return finishContainer(array, _mutability);
  }

  Ref<NSObject> readDictionary(const NSXMLElement& element, int depth) const {
    const Ref<NSArray> children = element.childElements();
    if (children->count() % 2 != 0) failOn(element);
    auto dictionary = NSMutableDictionary::dictionary();
    for (NSUInteger i = 0; i < children->count(); i += 2) {
      const auto key = children->objectAtIndex<NSXMLElement>(i);
      if (key->localName() != u"key") failOn(*key);
      dictionary->setObject(read(*children->objectAtIndex<NSXMLElement>(i + 1), depth + 1),
                            key->stringValue());
    }
    return finishContainer(dictionary, _mutability);
  }

  NSPropertyListMutabilityOptions _mutability;
};

}  // namespace

Ref<NSObject> readXMLPropertyList(const Ref<NSData>& data, NSPropertyListMutabilityOptions mutability) {
  Ref<NSError> error;
  const Ref<NSXMLDocument> document = NSXMLDocument::initWithData(data, &error);
  if (!document) throw PropertyListFailure(error->localizedDescription()->UTF8String());

  const Ref<NSXMLElement> root = document->rootElement();
  const Ref<NSArray> values = root->childElements();
  if (root->localName() != u"plist" || values->count() != 1) failOn(*root);
  return Reader(mutability).read(*values->objectAtIndex<NSXMLElement>(0), 0);
}

}  // namespace zv
