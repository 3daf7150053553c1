#pragma once

#include <atomic>

#include "ZVFoundation/Platform/Objects/Weak.h"
#include "ZVFoundation/Platform/Scheduling/NSLock.h"
#include "ZVFoundation/Platform/Scheduling/NSTimer.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"
#include "ZVFoundation/Source/Network/ZVDAVOperation.h"
#include "ZVFoundation/Source/Network/ZVDAVRunnerManager.h"

namespace zv {

/// The user-defaults key of a domain whose servers answer 405 now and then for no reason. A request
/// to a host that ends with it is repeated a few times before that counts. Unset at first.
inline constexpr const char* ZVDAVRunnerCalendarProviderDomain = "ZVDAVRunnerCalendarProviderDomain";

/// Carries out one WebDAV, FTP or SFTP operation at a time, over a connection that stays open for
/// the next. Hosts use `ZVDAVManager`, which keeps a pool of these.
///
/// Whoever holds the lock sets request, operation and body, calls `prepareCURL` and `performCURL`,
/// and reads the results, which last until the next preparation.
class ZV_EXPORT ZVDAVRunner : public ZVCURL, public NSLocking {
 public:
  ZVDAVRunner(const Ref<NSURLRequest>& request, Ref<NSString> user, Ref<NSString> password,
              ZVDAVOperation operation);
  ~ZVDAVRunner() override;

  /// False while the runner is busy, also for the thread that holds it.
  bool tryLock();
  void lock() override;
  void unlock() override;

  const Ref<NSString>& UUID() const { return _uuid; }

  /// The manager is not kept alive. A minute after each operation it is asked to drop the runner.
  Ref<ZVDAVRunnerManager> manager() const { return _nonretainedManager.lock(); }
  void setManager(const Ref<ZVDAVRunnerManager>& manager) { _nonretainedManager = manager; }

  const Ref<NSString>& password() const { return _password; }
  void setPassword(Ref<NSString> password) { _password = std::move(password); }
  void setRequest(const Ref<NSURLRequest>& request);
  void setOperation(ZVDAVOperation operation) { _operation = operation; }
  /// The body of the request; nil for none.
  void setReadData(Ref<NSData> body) { _readData = std::move(body); }

  /// Raises when the operation needs a body and has none.
  void prepareCURL() override;
  /// An operation that the scheme does not offer ends with `CURLE_UNSUPPORTED_PROTOCOL`, a path that
  /// cannot stand in a command with `CURLE_URL_MALFORMAT`, and a host that is not reachable with
  /// `CURLE_COULDNT_RESOLVE_HOST`. Nothing is sent then.
  void performCURL() override;

  /// A `CURLcode`; 0 is success.
  int result() const { return _result; }
  Ref<NSError> errorForCURLResult(int result) const override;
  /// The status line and the fields of the reply; nil when the operation keeps no headers.
  Ref<NSString> httpResponse() const { return responseForServerHTTPHeaders(_headerData); }
  Ref<NSDictionary> parsedHeaders() const { return dictionaryForServerHTTPHeaders(_headerData); }
  /// The body of the reply; nil when none arrived or the operation keeps none.
  const Ref<NSMutableData>& writeData() const { return _writeData; }

  /// \name What libcurl's callbacks do
  /// @{
  std::size_t readDataIntoPtr(void* buffer, std::size_t size, std::size_t numberOfBytes);
  int resetReadBookmark();
  std::size_t headerDataReceived(const void* bytes, std::size_t size, std::size_t numberOfBytes);
  std::size_t writeDataFromPtr(const void* bytes, std::size_t size, std::size_t numberOfBytes);
  /// @}

  /// By `UUID`.
  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;

 private:
  void prepareHTTP();
  void prepareCommand(bool isSFTP);
  void refuseOperation(const Ref<NSString>& scheme);
  void sendBody();
  void captureHeaders();
  void captureReply();
  void offerCompression();

  void runOperation();
  void transfer();
  bool isSpuriousRefusal() const;
  void cancelIdleTimer();
  void armIdleTimer();

  ZVDAVOperation _operation;
  StringList _postquote;
  /// Why the prepared operation must not run, if it must not.
  CURLcode _refusal = CURLE_OK;
  CURLcode _result = CURLE_OK;
  Ref<NSMutableData> _headerData;
  Ref<NSData> _readData;
  NSUInteger _readDataBookmark = 0;
  Ref<NSMutableData> _writeData;
  Ref<NSTimer> _timeToLive;
  Weak<ZVDAVRunnerManager> _nonretainedManager;
  std::atomic_flag _busyLock;
  const Ref<NSString> _uuid;
};

/// libcurl's callbacks; the last argument is the runner.
extern "C" {
ZV_EXPORT std::size_t ZVDAVRunnerReadData(char* buffer, std::size_t size, std::size_t count, void* runner);
ZV_EXPORT std::size_t ZVDAVRunnerWriteHeader(char* bytes, std::size_t size, std::size_t count, void* runner);
ZV_EXPORT std::size_t ZVDAVRunnerWriteData(char* bytes, std::size_t size, std::size_t count, void* runner);
ZV_EXPORT curlioerr ZVDAVRunnerIOControl(CURL* easy, int command, void* runner);
}

}  // namespace zv
