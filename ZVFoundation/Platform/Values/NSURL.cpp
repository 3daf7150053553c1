#include "ZVFoundation/Platform/Values/NSURL.h"

#include <uriparser/Uri.h>

#include <algorithm>
#include <filesystem>

#include "ZVFoundation/Platform/Values/Private/PercentEscapes.h"

namespace zv {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;

/// One URL in uriparser's hands.
class ParsedURI {
 public:
  explicit ParsedURI(const Ref<NSString>& text) {
    auto ascii = text ? text->cStringUsingEncoding(NSASCIIStringEncoding) : std::nullopt;
    if (!ascii) return;
    _text = std::move(*ascii);
    _isValid = uriParseSingleUriExA(&_uri, _text.data(), _text.data() + _text.size(), nullptr) == URI_SUCCESS;
  }
  /// The absolute form of `reference`; it borrows from both arguments.
  ParsedURI(const ParsedURI& reference, const ParsedURI& base)
      : _isValid(reference && base && uriAddBaseUriA(&_uri, &reference._uri, &base._uri) == URI_SUCCESS) {}
  ParsedURI(const ParsedURI&) = delete;
  ParsedURI& operator=(const ParsedURI&) = delete;
  ~ParsedURI() {
    if (_isValid) uriFreeUriMembersA(&_uri);
  }

  explicit operator bool() const { return _isValid; }

  Ref<NSString> text() const {
    int length = 0;
    if (!_isValid || uriToStringCharsRequiredA(&_uri, &length) != URI_SUCCESS) return nullptr;
    std::string text(static_cast<std::size_t>(length), '\0');
    return uriToStringA(text.data(), &_uri, length + 1, nullptr) == URI_SUCCESS ? Ref<NSString>(text)
                                                                                : nullptr;
  }

 private:
  std::string _text;
  UriUriA _uri{};
  bool _isValid = false;
};

NSRange between(std::size_t begin, std::size_t end) { return {begin, end - begin}; }

Ref<NSString> decoded(std::u16string_view escaped) {
  return NSString::stringWithFileSystemBytes(unescapeBytes(toUTF8(escaped)).value_or(""));
}

bool hasHierarchicalPath(const Ref<NSURL>& url) {
  const Ref<NSString> path = url->encodedPath();
  return path->isAbsolutePath() || (path->length() > 0 && !url->scheme());
}

}  // namespace

// The text has been found valid, so its delimiters alone tell where each component lies.
NSURL::Layout::Layout(std::u16string_view text) {
  const std::size_t end = std::min(text.find(u'#'), text.size());
  const std::size_t pathEnd = std::min(text.find(u'?'), end);
  if (pathEnd < end) query = between(pathEnd + 1, end);
  text = text.substr(0, pathEnd);

  std::size_t next = 0;
  if (const std::size_t colon = text.find(u':'); colon < text.find(u'/')) {
    scheme = between(0, colon);
    next = colon + 1;
  }
  if (text.substr(next).starts_with(u"//")) {
    const std::size_t pathStart = std::min(text.find(u'/', next + 2), pathEnd);
    splitAuthority(text.substr(0, pathStart), next + 2);
    next = pathStart;
  }
  path = between(next, pathEnd);
}

void NSURL::Layout::splitAuthority(std::u16string_view text, std::size_t start) {
  if (const std::size_t at = text.find(u'@', start); at != npos) {
    userInfo = between(start, at);
    start = at + 1;
  }
  const std::size_t bracket = text.find(u']', start);
  const std::size_t hostEnd = std::min(text.find(u':', bracket == npos ? start : bracket), text.size());
  if (hostEnd > start) host = bracket == npos ? between(start, hostEnd) : between(start + 1, bracket);
  if (hostEnd + 1 < text.size()) port = between(hostEnd + 1, text.size());
}

Ref<NSURL> NSURL::URLWithString(const Ref<NSString>& text) {
  return ParsedURI(text) ? Ref<NSURL>::adopt(new NSURL(text->copy())) : nullptr;
}

Ref<NSURL> NSURL::URLWithString(const Ref<NSString>& text, const Ref<NSURL>& base) {
  if (!base) return URLWithString(text);
  const ParsedURI reference(text);
  const ParsedURI origin(base->_string);
  return URLWithString(ParsedURI(reference, origin).text());
}

Ref<NSURL> NSURL::fileURLWithPath(const Ref<NSString>& path, bool isDirectory) {
  if (!path) return nullptr;
  std::error_code failure;
  std::string absolute = std::filesystem::absolute(path->fileSystemRepresentation(), failure);
  if (failure) return nullptr;
  if (isDirectory && !absolute.ends_with('/')) absolute += '/';
  return URLWithString("file://" + escapePathBytes(absolute));
}

Ref<NSString> NSURL::component(NSRange range) const {
  return range.isFound() ? _string->substringWithRange(range) : nullptr;
}

Ref<NSString> NSURL::user() const {
  const Ref<NSString> info = component(_layout.userInfo);
  return info ? decoded(info->characters().substr(0, info->characters().find(u':'))) : nullptr;
}

Ref<NSString> NSURL::password() const {
  const Ref<NSString> info = component(_layout.userInfo);
  const std::size_t colon = info ? info->characters().find(u':') : npos;
  return colon == npos ? nullptr : decoded(info->characters().substr(colon + 1));
}

Ref<NSString> NSURL::host() const { return component(_layout.host); }

Ref<NSNumber> NSURL::port() const {
  const Ref<NSString> digits = component(_layout.port);
  return digits ? NSNumber::numberWithInteger(digits->integerValue()) : nullptr;
}

Ref<NSString> NSURL::path() const {
  std::u16string_view path = _string->characters().substr(_layout.path.location, _layout.path.length);
  while (path.size() > 1 && path.back() == u'/') path.remove_suffix(1);
  return decoded(path);
}

Ref<NSURL> NSURL::URLByReplacingEncodedPath(const Ref<NSString>& path) const {
  const Ref<NSMutableString> text = _string->mutableCopy();
  text->replaceCharactersInRange(_layout.path, path);
  // A path that would be read as part of the host or the query is refused.
  Ref<NSURL> url = URLWithString(text);
  return url && url->_layout.path == NSRange{_layout.path.location, path->length()} ? url : nullptr;
}

bool NSURL::isFileURL() const {
  const Ref<NSString> name = scheme();
  return name && name->caseInsensitiveCompare("file") == NSOrderedSame;
}

bool NSURL::isEqual(const Ref<NSObject>& other) const {
  const auto url = cast<NSURL>(other);
  return url && url->_string->isEqualToString(_string);
}

NSUInteger NSURL::hash() const { return _string->hash(); }

NSComparisonResult NSURL::compare(const Ref<NSObject>& other) const {
  const auto url = cast<NSURL>(other);
  return url ? _string->compare(url->_string) : NSObject::compare(other);
}

Ref<NSString> NSURL::description() const { return _string; }

Ref<NSURL> CFURLCreateCopyAppendingPathComponent(const Ref<NSURL>& url, const Ref<NSString>& component,
                                                 bool isDirectory) {
  if (!url || !component || !hasHierarchicalPath(url)) return nullptr;
  const std::optional<std::string> name = encodeFileName(component->characters());
  if (!name) return nullptr;
  std::string path = url->encodedPath()->UTF8String();
  if (!path.ends_with('/')) path += '/';
  if (component != "/") path += escapePathBytes(*name);
  if (isDirectory && !path.ends_with('/')) path += '/';
  return url->URLByReplacingEncodedPath(path);
}

Ref<NSURL> CFURLCreateCopyDeletingLastPathComponent(const Ref<NSURL>& url) {
  if (!url) return nullptr;
  const std::string path = url->encodedPath()->UTF8String();
  const std::size_t last = path.find_last_not_of('/');
  if (last == npos) return url->URLByReplacingEncodedPath("/");
  const std::size_t slash = path.rfind('/', last);
  return url->URLByReplacingEncodedPath(slash == npos ? "./" : path.substr(0, slash + 1));
}

}  // namespace zv
