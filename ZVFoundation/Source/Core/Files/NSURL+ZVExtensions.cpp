#include "ZVFoundation/Source/Core/Files/NSURL+ZVExtensions.h"

namespace zv {
namespace {

/// Nil when the text is empty or its escapes are not ASCII.
Ref<NSString> unescapedQueryText(const Ref<NSString>& text) {
  return text->length() > 0 ? text->stringByReplacingPercentEscapesUsingEncoding(NSASCIIStringEncoding)
                            : nullptr;
}

Ref<NSURL> URLFromParts(const Ref<NSString>& scheme, const Ref<NSString>& host, const Ref<NSNumber>& port,
                        const Ref<NSString>& path) {
  const bool hasPort = port && port->unsignedShortValue() != 0;
  return NSURL::URLWithString(hasPort ? NSString::stringWithFormat("%@://%@:%@%@", scheme, host, port, path)
                                      : NSString::stringWithFormat("%@://%@%@", scheme, host, path));
}

}  // namespace

Ref<NSURL> URLWithScheme(const Ref<NSString>& scheme, const Ref<NSString>& host,
                         const Ref<NSNumber>& portNumber, const Ref<NSString>& path) {
  NSParameterAssert(scheme, "scheme");
  NSParameterAssert(host, "host");
  NSParameterAssert(path, "path");
  NSAssert(path->isAbsolutePath(), "The path supplied is not an absolute path");
  if (Ref<NSURL> url = URLFromParts(scheme, host, portNumber, path)) return url;
  // `NSURL::host` gives an IPv6 address without the brackets that it needs here.
  return URLFromParts(scheme, NSString::stringWithFormat("[%@]", host), portNumber, path);
}

Ref<NSURL> URLWithScheme(const Ref<NSString>& scheme, const Ref<NSString>& host, const Ref<NSString>& path) {
  return URLWithScheme(scheme, host, nullptr, path);
}

Ref<NSURL> fileURLWithFSRef(const FSRef& reference) { return CFURLCreateFromFSRef(reference); }

Ref<NSURL> fileURLWithPathComponents(const Ref<NSArray>& components) {
  NSParameterAssert(components, "components");
  Ref<NSURL> url = NSURL::fileURLWithPath("/");
  for (NSUInteger i = 0; i < components->count(); ++i) {
    url = CFURLCreateCopyAppendingPathComponent(url, components->objectAtIndex<NSString>(i),
                                                i + 1 < components->count());
  }
  return url;
}

Ref<NSArray> pathComponents(const Ref<NSURL>& self) {
  return self ? self->path()->pathComponents() : nullptr;
}

Ref<NSString> lastPathComponent(const Ref<NSURL>& self) {
  return self ? cast<NSString>(pathComponents(self)->lastObject()) : nullptr;
}

std::uint16_t portInteger(const Ref<NSURL>& self) {
  const Ref<NSNumber> port = self ? self->port() : nullptr;
  return port ? port->unsignedShortValue() : 0;
}

Ref<NSMutableDictionary> queryDictionary(const Ref<NSURL>& self) {
  const Ref<NSString> query = self ? self->query() : nullptr;
  if (!query) return nullptr;
  auto values = NSMutableDictionary::dictionary();
  for (const auto& piece : query->componentsSeparatedByString("&")) {
    const auto pair = cast<NSString>(piece);
    const NSRange equals = pair->rangeOfString("=");
    if (!equals.isFound()) continue;
    const Ref<NSString> name = unescapedQueryText(pair->substringToIndex(equals.location));
    const Ref<NSString> value = unescapedQueryText(pair->substringFromIndex(equals.end()));
    if (name && value) values->setObject(value, name);
  }
  return values;
}

Ref<NSURL> URLByAppendingTrailingSlashToPath(const Ref<NSURL>& self) {
  return self && self->absoluteString() == "" ? self : URLByAppendingPathComponent(self, "");
}

Ref<NSURL> URLByAppendingPathComponent(const Ref<NSURL>& self, const Ref<NSString>& component) {
  return CFURLCreateCopyAppendingPathComponent(self, component, false);
}

Ref<NSURL> URLByDeletingLastPathComponent(const Ref<NSURL>& self) {
  return CFURLCreateCopyDeletingLastPathComponent(self);
}

}  // namespace zv
