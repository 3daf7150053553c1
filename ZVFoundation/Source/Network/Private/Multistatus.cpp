#include "ZVFoundation/Source/Network/Private/Multistatus.h"

#include <cctype>

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Values/Private/PercentEscapes.h"
#include "ZVFoundation/Source/Core/Files/NSURL+ZVExtensions.h"

namespace zv {
namespace {

constexpr const char* kDAVNamespace = "DAV:";

bool beginsWithEscape(std::string_view text) {
  const auto isDigit = [](unsigned char character) { return std::isxdigit(character) != 0; };
  return text.size() >= 3 && text[0] == '%' && isDigit(text[1]) && isDigit(text[2]);
}

/// Servers differ in how much of a name they escape. This keeps what they did, and does the rest.
std::string withMissingEscapes(std::string_view path) {
  std::string escaped;
  while (!path.empty()) {
    const auto plain = path.substr(0, path.find_first_of("%?;"));
    escaped += escapePathBytes(plain);
    path.remove_prefix(plain.size());
    if (path.empty()) break;
    escaped += path.front();
    if (path.front() == '%' && !beginsWithEscape(path)) escaped += "25";
    path.remove_prefix(1);
  }
  return escaped;
}

/// "scheme://host:port", without a user.
std::string originOf(const NSURL& url) {
  auto root = URLWithScheme(url.scheme(), url.host(), url.port(), "/")->absoluteString()->UTF8String();
  root.pop_back();
  return root;
}

/// The bytes that a path names, without its query and trailing slashes: empty for the root.
std::string comparablePath(std::string_view escaped) {
  auto path = unescapeBytes(escaped.substr(0, escaped.find('?'))).value_or("");
  while (path.ends_with('/')) path.pop_back();
  return path;
}

/// Where the path of an href begins; `npos` when it has none, or is of no use.
std::size_t startOfPath(std::string_view href) {
  if (href.starts_with('/')) return 0;
  if (!href.starts_with("http://") && !href.starts_with("https://")) return std::string_view::npos;
  return href.find('/', href.find("//") + 2);
}

}  // namespace

Ref<NSArray> DAVChildren(const NSXMLElement& parent, const Ref<NSString>& name) {
  static Immortal<Ref<NSString>> uri(kDAVNamespace);
  return parent.elementsForLocalName(name, *uri);
}

Ref<NSString> DAVChildText(const NSXMLElement& parent, const Ref<NSString>& name) {
  const auto children = DAVChildren(parent, name);
  return children->count() > 0 ? children->objectAtIndex<NSXMLElement>(0)->stringValue() : nullptr;
}

Ref<NSArray> membersOfCollection(const NSURL& collection, const Ref<NSData>& multistatus,
                                 Ref<NSError>* error) {
  const auto hrefs = NSXMLDocument::fieldOfEachRecord(multistatus, "response", "href", kDAVNamespace, error);
  if (!hrefs) return nullptr;

  const auto origin = originOf(collection);
  const auto ownPath = comparablePath(collection.encodedPath() ? collection.encodedPath()->UTF8String() : "");
  auto members = NSMutableArray::array();
  for (const auto& text : hrefs) {
    const auto href = cast<NSString>(text)->UTF8String();
    const auto start = startOfPath(href);
    if (start == std::string_view::npos) continue;

    const auto path = withMissingEscapes(std::string_view(href).substr(start));
    if (const auto named = comparablePath(path); named.empty() || named == ownPath) continue;
    if (auto member = NSURL::URLWithString((start == 0 ? origin : href.substr(0, start)) + path)) {
      members->addObject(std::move(member));
    }
  }
  return members;
}

}  // namespace zv
