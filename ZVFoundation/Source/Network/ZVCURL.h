#pragma once

#include <curl/curl.h>

#include <array>
#include <memory>
#include <string_view>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Security/SecTrust.h"
#include "ZVFoundation/Platform/URLLoading/NSURLRequest.h"

namespace zv {

class EasyHandle;
class KnownHost;
class ZVCURL;

/// The domain of a failed transfer; the code is a `CURLcode`. A failed HTTP reply has the domain
/// "HTTPStatusError" instead, and its status as the code.
extern ZV_EXPORT const char* const ZVCURLErrorDomain;

/// \name User-defaults keys
/// All are off or unset at first, and are read anew for each transfer.
/// @{

/// Logs what libcurl does and the headers that pass, with credentials and cookies masked.
inline constexpr const char* ZVCURLVerboseMode = "ZVCURLVerboseMode";
/// Logs the bodies as well.
inline constexpr const char* ZVCURLVerboseModeLogData = "ZVCURLVerboseModeLogData";
/// Accepts any certificate that names the host, and any SSH key.
inline constexpr const char* ZVCURLInsecureMode = "ZVCURLInsecureMode";
/// Makes "ftps" mean TLS from the first byte, rather than an FTP connection that turns to TLS.
inline constexpr const char* ZVCURLUseImplicitFTPSSL = "ZVCURLUseImplicitFTPSSL";
/// A string. Hosts whose names contain it are never sent "Expect: 100-continue".
inline constexpr const char* ZVCURLWebMailDomain = "ZVCURLWebMailDomain";
/// @}

/// Decides about server certificates that are not trusted, usually by asking the user.
class ZV_EXPORT ZVCURLCertificateDelegate {
 public:
  /// True accepts this certificate from `trust->host()`, for URL connections too, until the process
  /// ends. Called on the thread of the transfer, which waits, and at most once for an operation. Never
  /// called about a certificate that is distrusted, forged or issued by one that may not issue it, or
  /// whose only fault is to name another host.
  virtual bool curlCertificateTrustCheckFailed(const Ref<ZVCURL>& curl, const Ref<SecTrust>& trust) = 0;

 protected:
  ~ZVCURLCertificateDelegate() = default;
};

/// One libcurl handle with the request that it carries out: the base of every kind of transfer.
///
/// A transfer is `prepareCURL` and then `performCURL`, on one thread. An object may run any number
/// of them, one at a time, and keeps its connections open in between.
class ZV_EXPORT ZVCURL : public NSObject {
 public:
  /// Each argument may be nil. A user or password in the URL goes before the one given here.
  /// Credentials are sent only when there are both, and both are ASCII.
  ZVCURL(const Ref<NSURLRequest>& request, Ref<NSString> user, Ref<NSString> password);
  ~ZVCURL() override;

  /// The first delegate stays, and is kept alive, for the life of the process.
  static void setGlobalCertificateDelegate(const Ref<ZVCURLCertificateDelegate>& delegate);

  /// True when a proxy is set, or the name resolves to an address with a route; nothing is sent to the
  /// host. May block to look the name up, once a minute. A host that is not reachable is logged.
  static bool isHostWithNameReachable(const Ref<NSString>& host);

  const Ref<NSURLRequest>& request() const { return _request; }

  /// The status line of a block of reply headers; nil for nil.
  Ref<NSString> responseForServerHTTPHeaders(const Ref<NSData>& headers) const;
  /// Its fields by lower-case name, repeated ones joined by ", "; nil for nil. A field whose value
  /// holds ": " is left out.
  Ref<NSMutableDictionary> dictionaryForServerHTTPHeaders(const Ref<NSData>& headers) const;

  Ref<NSError> errorForHTTPStatus(NSInteger status) const;
  /// Nil for `CURLE_ABORTED_BY_CALLBACK`: a cancelled transfer is reported to nobody.
  virtual Ref<NSError> errorForCURLResult(int result) const;

  /// Resets the handle and sets the options that all transfers share. A kind adds its own after
  /// these; unless it sets a write function, the body of the reply is thrown away.
  virtual void prepareCURL();
  /// Abstract: runs the transfer and deals with its result.
  virtual void performCURL();

  /// Objects of the same class are equal when their requests are.
  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;

 protected:
  using StringList = CHandle<curl_slist, curl_slist_free_all>;

  /// `prepareCURL` of this class, for another request than `_request`.
  void prepareCURLForRequest(const Ref<NSURLRequest>& request);

  /// Runs the prepared transfer on this thread, and gives its result. A cancellation of the thread
  /// acts only while the transfer waits for the network. An object whose thread ended in one of its
  /// callbacks during a transfer is fit for no other: its transfers fail with `CURLE_FAILED_INIT`.
  CURLcode performTransfer();

  /// For `performCURL` to call on `CURLE_PEER_FAILED_VERIFICATION`. True when the delegate has
  /// accepted the certificate and `performCURL` has run again, so that there is nothing left to
  /// report. The first run may have sent some of the body before it was redirected.
  bool handleCertificateFailure();

  template <class Value>
  void setOption(CURLoption option, Value value) {
    curl_easy_setopt(_curlPtr, option, value);
  }

  /// Each is nil when there is no request, or it has no such thing.
  Ref<NSURL> requestURL() const;
  Ref<NSString> requestHost() const;

  /// The status of the last reply; 0 when there was none.
  long responseCode() const;
  /// `errorForHTTPStatus` when `result` stands for a failed HTTP reply, else this class's
  /// `errorForCURLResult`.
  Ref<NSError> errorPreferringHTTPStatus(int result) const;

  /// Adds a line to `headers`, which may be nil. An HTTP/1.1 status line starts them anew, so that
  /// challenges, redirects and interim replies leave nothing behind.
  static void collectHeaderLine(Ref<NSMutableData>& headers, std::string_view line);

  /// Owns the handle, and the connections that it keeps open between transfers.
  const std::unique_ptr<EasyHandle> _transfers;
  CURL* const _curlPtr;
  /// Built from the request's fields only while it is empty.
  StringList _httpHeaders;
  Ref<NSURLRequest> _request;
  const Ref<NSString> _username;
  Ref<NSString> _password;

 private:
  friend struct ZVCURLVerification;

  void applyURL(const Ref<NSURL>& url);
  void applyTimeout(NSTimeInterval interval);
  void applyHeaders(const NSURLRequest& request, const Ref<NSURL>& url);
  void applyCredentials(const Ref<NSURL>& url);
  void applyVerification(const Ref<NSURL>& url);
  void applyReplyHandling();
  void applyVerboseLog();

  void setFailedCertificate(Ref<SecCertificate> certificate) { _failedCert = std::move(certificate); }
  void setFailedTrust(Ref<SecTrust> trust) { _failedTrust = std::move(trust); }

  std::array<char, CURL_ERROR_SIZE> _failureReason{};
  Ref<SecCertificate> _failedCert;
  Ref<SecTrust> _failedTrust;
  bool _didAskDelegate = false;
  /// The cookie line and then `_httpHeaders`; empty when there is no cookie to send.
  StringList _sentHeaders;
  std::unique_ptr<KnownHost> _knownHost;
};

}  // namespace zv
