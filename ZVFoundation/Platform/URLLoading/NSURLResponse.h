#pragma once

#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

inline constexpr long long NSURLResponseUnknownLength = -1;

/// What is known of a resource before its bytes arrive. Immutable.
class ZV_EXPORT NSURLResponse : public NSObject {
 public:
  NSURLResponse(Ref<NSURL> url, Ref<NSString> MIMEType, long long expectedContentLength,
                Ref<NSString> textEncodingName)
      : _url(std::move(url)),
        _MIMEType(std::move(MIMEType)),
        _expectedContentLength(expectedContentLength),
        _textEncodingName(std::move(textEncodingName)) {}

  const Ref<NSURL>& URL() const { return _url; }
  /// Nil when the source names none, as is the encoding.
  const Ref<NSString>& MIMEType() const { return _MIMEType; }
  const Ref<NSString>& textEncodingName() const { return _textEncodingName; }
  /// May be `NSURLResponseUnknownLength`.
  long long expectedContentLength() const { return _expectedContentLength; }

 private:
  const Ref<NSURL> _url;
  const Ref<NSString> _MIMEType;
  const long long _expectedContentLength;
  const Ref<NSString> _textEncodingName;
};

/// The response to an "http" or "https" request; its URL is the one that redirects led to.
class ZV_EXPORT NSHTTPURLResponse : public NSURLResponse {
 public:
  NSHTTPURLResponse(Ref<NSURL> url, NSInteger statusCode, Ref<NSString> MIMEType,
                    long long expectedContentLength, Ref<NSString> textEncodingName)
      : NSURLResponse(std::move(url), std::move(MIMEType), expectedContentLength,
                      std::move(textEncodingName)),
        _statusCode(statusCode) {}

  NSInteger statusCode() const { return _statusCode; }

 private:
  const NSInteger _statusCode;
};

enum NSURLCacheStoragePolicy { NSURLCacheStorageAllowed = 0, NSURLCacheStorageNotAllowed = 2 };

/// A response with its body, as a cache of the host's own would keep it. `NSURLConnection` keeps none.
class ZV_EXPORT NSCachedURLResponse : public NSObject {
 public:
  NSCachedURLResponse(Ref<NSURLResponse> response, Ref<NSData> data)
      : _response(std::move(response)), _data(std::move(data)) {}

  const Ref<NSURLResponse>& response() const { return _response; }
  const Ref<NSData>& data() const { return _data; }

 private:
  const Ref<NSURLResponse> _response;
  const Ref<NSData> _data;
};

}  // namespace zv
