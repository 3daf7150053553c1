#pragma once

#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// A URL or relative reference by RFC 3986. URLs are equal, and ordered, by their whole text.
class ZV_EXPORT NSURL : public NSObject {
 public:
  /// Nil for nil and for text that is not strictly a URL, such as one with a space.
  static Ref<NSURL> URLWithString(const Ref<NSString>& text);
  /// The absolute URL to which the reference `text` leads from `base`; nil when there is none.
  static Ref<NSURL> URLWithString(const Ref<NSString>& text, const Ref<NSURL>& base);
  /// A relative path is taken from the working folder. A folder's URL ends with a slash.
  static Ref<NSURL> fileURLWithPath(const Ref<NSString>& path, bool isDirectory = false);

  const Ref<NSString>& absoluteString() const { return _string; }

  /// Each of these is nil when the URL lacks that component. The scheme and host are as written,
  /// an IPv6 address without its brackets; user and password are decoded, the query is not.
  Ref<NSString> scheme() const { return component(_layout.scheme); }
  Ref<NSString> user() const;
  Ref<NSString> password() const;
  Ref<NSString> host() const;
  Ref<NSNumber> port() const;
  Ref<NSString> query() const { return component(_layout.query); }

  /// Decoded and without a trailing slash, except for "/" itself; empty when there is no path.
  Ref<NSString> path() const;
  /// The path exactly as it is written.
  Ref<NSString> encodedPath() const { return component(_layout.path); }
  /// The same URL with another path, which must be escaped already; nil when that is no URL.
  Ref<NSURL> URLByReplacingEncodedPath(const Ref<NSString>& path) const;

  bool isFileURL() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  NSComparisonResult compare(const Ref<NSObject>& other) const override;
  Ref<NSString> description() const override;

 private:
  /// Where each component stands in the text.
  struct Layout {
    explicit Layout(std::u16string_view text);
    void splitAuthority(std::u16string_view text, std::size_t start);

    NSRange scheme = NSNotFoundRange;
    NSRange userInfo = NSNotFoundRange;
    NSRange host = NSNotFoundRange;
    NSRange port = NSNotFoundRange;
    NSRange path = NSNotFoundRange;
    NSRange query = NSNotFoundRange;
  };

  explicit NSURL(Ref<NSString> string) : _string(std::move(string)), _layout(_string->characters()) {}

  Ref<NSString> component(NSRange range) const;

  Ref<NSString> _string;
  Layout _layout;
};

/// Adds a slash unless the path ends with one, then `component` (escaped), then a slash if it is a
/// folder. Nil for a URL without a path, and for a component that names no file.
ZV_EXPORT Ref<NSURL> CFURLCreateCopyAppendingPathComponent(const Ref<NSURL>& url,
                                                           const Ref<NSString>& component, bool isDirectory);

/// Cuts the path after the slash before its last component. The parent of the root is the root.
ZV_EXPORT Ref<NSURL> CFURLCreateCopyDeletingLastPathComponent(const Ref<NSURL>& url);

}  // namespace zv
