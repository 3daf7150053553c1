#pragma once

#include <vector>

#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

class NSMutableURLRequest;

/// What to load, and how. Requests are equal when URL, time-out and header fields are.
class ZV_EXPORT NSURLRequest : public NSObject {
 public:
  struct HeaderField {
    Ref<NSString> name;
    Ref<NSString> value;
  };

  static constexpr NSTimeInterval kDefaultTimeoutInterval = 60;

  explicit NSURLRequest(Ref<NSURL> url, NSTimeInterval timeoutInterval = kDefaultTimeoutInterval)
      : _url(std::move(url)), _timeoutInterval(timeoutInterval) {}

  static Ref<NSURLRequest> requestWithURL(const Ref<NSURL>& url,
                                          NSTimeInterval timeoutInterval = kDefaultTimeoutInterval) {
    return make<NSURLRequest>(url, timeoutInterval);
  }

  /// May be nil.
  const Ref<NSURL>& URL() const { return _url; }
  NSTimeInterval timeoutInterval() const { return _timeoutInterval; }

  /// In the order in which they were first set.
  const std::vector<HeaderField>& allHTTPHeaderFields() const { return _fields; }
  /// Field names are compared without regard to case. Nil when the field is absent.
  Ref<NSString> valueForHTTPHeaderField(const Ref<NSString>& name) const;

  /// Lets every certificate of a host pass unexamined, in this process, until it is set back. The
  /// certificate must still name the host. Any thread may call these.
  static void setAllowsAnyHTTPSCertificate(bool allows, const Ref<NSString>& host);
  static bool allowsAnyHTTPSCertificateForHost(const Ref<NSString>& host);

  Ref<NSURLRequest> copy() const;
  Ref<NSMutableURLRequest> mutableCopy() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  Ref<NSObject> copyObject() const override;
  Ref<NSObject> mutableCopyObject() const override;

 private:
  friend class NSMutableURLRequest;

  template <class Kind>
  Ref<Kind> copyAs() const;

  Ref<NSURL> _url;
  NSTimeInterval _timeoutInterval;
  std::vector<HeaderField> _fields;
};

class ZV_EXPORT NSMutableURLRequest : public NSURLRequest {
 public:
  using NSURLRequest::NSURLRequest;

  static Ref<NSMutableURLRequest> requestWithURL(const Ref<NSURL>& url,
                                                 NSTimeInterval timeoutInterval = kDefaultTimeoutInterval) {
    return make<NSMutableURLRequest>(url, timeoutInterval);
  }

  void setURL(Ref<NSURL> url) { _url = std::move(url); }
  void setTimeoutInterval(NSTimeInterval seconds) { _timeoutInterval = seconds; }

  /// The value comes first; nil removes the field.
  void setValue(const Ref<NSString>& value, const Ref<NSString>& headerField);
  /// Joins `value` to the field's present one with a comma.
  void addValue(const Ref<NSString>& value, const Ref<NSString>& headerField);

  Ref<NSObject> copyObject() const override;
};

}  // namespace zv
