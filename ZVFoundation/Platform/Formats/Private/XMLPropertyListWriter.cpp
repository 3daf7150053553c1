#include <glib.h>
#include <libxml/xmlwriter.h>

#include <cmath>
#include <ctime>

#include "ZVFoundation/Platform/Formats/Private/PropertyListForms.h"
#include "ZVFoundation/Platform/Formats/Private/XMLLibrary.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"

namespace zv {
namespace {

const xmlChar* asXML(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

void check(int result) {
  if (result < 0) throw PropertyListFailure("The property list is too large to write.");
}

std::string textOf(const NSString& string) {
  const auto isForbidden = [](unichar unit) {
    return (unit < u' ' && unit != u'\t' && unit != u'\n' && unit != u'\r') || unit >= 0xFFFE;
  };
  const std::u16string_view units = string.characters();
  std::optional<std::string> text = string.cStringUsingEncoding(NSUTF8StringEncoding);
  if (!text || std::any_of(units.begin(), units.end(), isForbidden)) {
    throw PropertyListFailure("The property list holds text that XML cannot carry.");
  }
  return std::move(*text);
}

std::string textOf(const NSDate& date) {
  constexpr NSTimeInterval kStartOfYear1 = -62135596800;
  constexpr NSTimeInterval kEndOfYear9999 = 253402300799;
  const NSTimeInterval seconds = std::floor(date.timeIntervalSince1970());
  if (!(seconds >= kStartOfYear1 && seconds <= kEndOfYear9999)) {
    throw PropertyListFailure("The property list holds a date outside the years 1 to 9999.");
  }
  const auto instant = static_cast<std::time_t>(seconds);
  std::tm time{};
  gmtime_r(&instant, &time);
  return NSString::stringWithFormat("%04d-%02d-%02dT%02d:%02d:%02dZ", time.tm_year + 1900, time.tm_mon + 1,
                                    time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec)
      ->UTF8String();
}

std::string textOf(const NSData& data) {
  return CHandle<char, g_free>(g_base64_encode(data.bytes(), data.length())).get();
}

class Writer {
 public:
  Writer() {
    if (!_writer) throw std::bad_alloc();
    xmlBufferSetAllocationScheme(_buffer.get(), XML_BUFFER_ALLOC_DOUBLEIT);
    xmlTextWriterSetIndent(_writer.get(), 1);
    xmlTextWriterSetIndentString(_writer.get(), asXML("\t"));
  }

  Ref<NSData> document(const Ref<NSObject>& root) {
    check(xmlTextWriterStartDocument(_writer.get(), "1.0", "UTF-8", nullptr));
    open("plist");
    check(xmlTextWriterWriteAttribute(_writer.get(), asXML("version"), asXML("1.0")));
    write(root, 0);
    check(xmlTextWriterEndDocument(_writer.get()));
    return NSData::dataWithBytes(xmlBufferContent(_buffer.get()),
                                 static_cast<NSUInteger>(xmlBufferLength(_buffer.get())));
  }

 private:
  void open(const char* name) { check(xmlTextWriterStartElement(_writer.get(), asXML(name))); }
  void close() { check(xmlTextWriterEndElement(_writer.get())); }
  void leaf(const char* name, const std::string& text) {
    check(xmlTextWriterWriteElement(_writer.get(), asXML(name), asXML(text.c_str())));
  }

  void write(const Ref<NSObject>& object, int depth) {
    if (depth > kMaxPropertyListDepth) {
      throw PropertyListFailure("The property list holds itself, or is nested too deeply.");
    }
    if (const auto string = cast<NSString>(object)) return leaf("string", textOf(*string));
    if (const auto number = cast<NSNumber>(object)) return writeNumber(*number);
    if (const auto array = cast<NSArray>(object)) return writeArray(*array, depth);
    if (const auto dictionary = cast<NSDictionary>(object)) return writeDictionary(*dictionary, depth);
    if (const auto date = cast<NSDate>(object)) return leaf("date", textOf(*date));
    if (const auto data = cast<NSData>(object)) return leaf("data", textOf(*data));
    throw PropertyListFailure("A property list cannot hold " +
                              (object ? "an " + object->className()->UTF8String() : "nil") + ".");
  }

  void writeNumber(const NSNumber& number) {
    if (std::holds_alternative<bool>(number.value())) {
      open(number.boolValue() ? "true" : "false");
      close();
    } else {
      leaf(std::holds_alternative<double>(number.value()) ? "real" : "integer",
           number.description()->UTF8String());
    }
  }

  void writeArray(const NSArray& array, int depth) {
    open("array");
    for (const auto& element : array) write(element, depth + 1);
    close();
  }

  /// In the order of the keys, so that equal dictionaries give equal bytes.
  void writeDictionary(const NSDictionary& dictionary, int depth) {
    std::vector<std::pair<std::string, Ref<NSObject>>> entries;
    for (const auto& [key, value] : dictionary) {
      const auto name = cast<NSString>(key);
      if (!name) throw PropertyListFailure("The keys of a property list must be strings.");
      entries.emplace_back(textOf(*name), value);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });

    open("dict");
    for (const auto& [name, value] : entries) {
      leaf("key", name);
      write(value, depth + 1);
    }
    close();
  }

  CHandle<xmlBuffer, xmlBufferFree> _buffer{xmlBufferCreate()};
  CHandle<xmlTextWriter, xmlFreeTextWriter> _writer{xmlNewTextWriterMemory(_buffer.get(), 0)};
};

}  // namespace

Ref<NSData> writeXMLPropertyList(const Ref<NSObject>& list) {
  const XMLLibraryUse use;
  return Writer().document(list);
}

}  // namespace zv
