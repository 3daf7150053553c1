#include "ZVFoundation/Source/Network/ZVDAVRunner.h"

#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"
#include "ZVFoundation/Platform/Scheduling/Private/CancellationHeldOff.h"
#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"
#include "ZVFoundation/Platform/URLLoading/Private/Schemes.h"
#include "ZVFoundation/Platform/Values/Private/PercentEscapes.h"
#include "ZVFoundation/Source/Core/Runtime/ZVUUID.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

using enum ZVDAVOperation;

constexpr NSTimeInterval kIdleTime = 60;
/// A server may take long to delete a large collection.
constexpr long kDeleteTimeout = 900;
constexpr long kMethodNotAllowed = 405;
constexpr int kMaximumRepeats = 5;

const char* methodForOperation(ZVDAVOperation operation) {
  switch (operation) {
    case serverOptions:
      return "OPTIONS";
    case makeCollection:
      return "MKCOL";
    case deleteResource:
      return "DELETE";
    case makeCalendar:
      return "MKCALENDAR";
    case findProperties:
      return "PROPFIND";
    case patchProperties:
      return "PROPPATCH";
    case report:
      return "REPORT";
    default:
      return nullptr;
  }
}

bool needsBody(ZVDAVOperation operation) { return operation >= makeCalendar && operation <= report; }

/// The decoded path without a trailing slash; nothing when it would end a command or start another.
std::optional<std::string> commandPath(const NSURL& url) {
  const auto encoded = url.encodedPath();
  auto path = encoded ? unescapeBytes(encoded->UTF8String()) : std::nullopt;
  if (!path || path->empty() || path->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    return std::nullopt;
  }
  while (path->size() > 1 && path->ends_with('/')) path->pop_back();
  return path;
}

std::string quotedForSFTP(const std::string& path) {
  std::string quoted = "\"";
  for (const char character : path) {
    if (character == '"' || character == '\\') quoted += '\\';
    quoted += character;
  }
  return quoted + '"';
}

/// A request that only logs in, provided that libcurl is told to fetch no body.
Ref<NSURLRequest> requestForRootOf(const NSURLRequest& request) {
  return NSURLRequest::requestWithURL(NSURL::URLWithString("/", request.URL()), request.timeoutInterval());
}

ZVDAVRunner& runnerFrom(void* pointer) { return *static_cast<ZVDAVRunner*>(pointer); }

}  // namespace

ZVDAVRunner::ZVDAVRunner(const Ref<NSURLRequest>& request, Ref<NSString> user, Ref<NSString> password,
                         ZVDAVOperation operation)
    : ZVCURL(request, std::move(user), std::move(password)),
      _operation(operation),
      _uuid(ZVUUID::UUIDString()) {}

ZVDAVRunner::~ZVDAVRunner() { cancelIdleTimer(); }

// Not a mutex: a certificate delegate may run the main loop, whose idle timers try this lock on the
// very thread that holds it.
bool ZVDAVRunner::tryLock() { return !_busyLock.test_and_set(std::memory_order_acquire); }

void ZVDAVRunner::lock() {
  while (!tryLock()) _busyLock.wait(true, std::memory_order_relaxed);
}

void ZVDAVRunner::unlock() {
  _busyLock.clear(std::memory_order_release);
  _busyLock.notify_one();
}

bool ZVDAVRunner::isEqual(const Ref<NSObject>& other) const {
  const auto runner = cast<ZVDAVRunner>(other);
  return runner && _uuid->isEqualToString(runner->_uuid);
}

NSUInteger ZVDAVRunner::hash() const { return _uuid->hash(); }

void ZVDAVRunner::setRequest(const Ref<NSURLRequest>& request) {
  _request = request ? request->copy() : nullptr;
}

Ref<NSError> ZVDAVRunner::errorForCURLResult(int result) const { return errorPreferringHTTPStatus(result); }

void ZVDAVRunner::prepareCURL() {
  _headerData = nullptr;
  _writeData = nullptr;
  _postquote.reset();
  _httpHeaders.reset();
  _refusal = CURLE_OK;

  const auto scheme = schemeOf(requestURL());
  const bool isCommand = (_operation == makeCollection || _operation == deleteResource) &&
                         (isFTPScheme(scheme) || scheme == "sftp");
  prepareCURLForRequest(isCommand ? requestForRootOf(*_request) : _request);

  if (_operation == fetch) {
    captureReply();
    offerCompression();
  } else if (isCommand) {
    prepareCommand(scheme == "sftp");
  } else if (isHTTPScheme(scheme)) {
    prepareHTTP();
  } else if (_operation >= serverOptions && _operation < fetch) {
    refuseOperation(scheme);
  }
  if (_operation == deleteResource && _request && _request->timeoutInterval() < kDeleteTimeout) {
    setOption(CURLOPT_TIMEOUT, kDeleteTimeout);
  }
}

void ZVDAVRunner::prepareHTTP() {
  NSAssert(_operation != reserved, "You should've done this as a MKCOL comamnd!");
  NSAssert(_readData || !needsBody(_operation), "Must set _readData");

  setOption(CURLOPT_CUSTOMREQUEST, methodForOperation(_operation));
  // Redirected to an FTP server, a body would be stored as a file, and any other operation would fetch one.
  keepRedirectsInHTTP(_curlPtr);
  if (_operation == serverOptions) captureHeaders();
  if (needsBody(_operation) || (_operation == makeCollection && _readData)) {
    sendBody();
    captureReply();
  }
  if (needsBody(_operation)) offerCompression();
}

void ZVDAVRunner::prepareCommand(bool isSFTP) {
  const auto path = commandPath(*requestURL());
  if (!path) {
    _refusal = CURLE_URL_MALFORMAT;
    return;
  }
  if (isSFTP) {
    appendLine(_postquote, (_operation == deleteResource ? "rm " : "mkdir ") + quotedForSFTP(*path));
  } else {
    appendLine(_postquote, (_operation == deleteResource ? "DELE " : "MKD ") + *path);
  }
  setOption(CURLOPT_POSTQUOTE, _postquote.get());
  setOption(CURLOPT_NOBODY, 1L);
  // An HTTP proxy that spoke FTP in our place would drop the command, and report success.
  setOption(CURLOPT_HTTPPROXYTUNNEL, 1L);
}

void ZVDAVRunner::refuseOperation(const Ref<NSString>& scheme) {
  _refusal = CURLE_UNSUPPORTED_PROTOCOL;
  if (_operation == serverOptions) NSLog("Warning: Protocol %@ does not support options.", scheme);
  if (_operation == reserved) NSLog("This command hasn't been implemented yet.");
  if (needsBody(_operation)) NSLog("Warning: Protocol %@ does not support %d.", scheme, _operation);
}

void ZVDAVRunner::sendBody() {
  setOption(CURLOPT_UPLOAD, 1L);
  setOption(CURLOPT_READFUNCTION, ZVDAVRunnerReadData);
  setOption(CURLOPT_READDATA, this);
  setOption(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(_readData->length()));
}

void ZVDAVRunner::captureHeaders() {
  setOption(CURLOPT_HEADERFUNCTION, ZVDAVRunnerWriteHeader);
  setOption(CURLOPT_HEADERDATA, this);
}

void ZVDAVRunner::captureReply() {
  captureHeaders();
  setOption(CURLOPT_WRITEFUNCTION, ZVDAVRunnerWriteData);
  setOption(CURLOPT_WRITEDATA, this);
  CURL_IGNORE_DEPRECATION(setOption(CURLOPT_IOCTLFUNCTION, ZVDAVRunnerIOControl);)
  CURL_IGNORE_DEPRECATION(setOption(CURLOPT_IOCTLDATA, this);)
}

void ZVDAVRunner::offerCompression() {
  // The log shows bodies as they travel, and should be readable.
  if (NSUserDefaults::standardUserDefaults().boolForKey(ZVCURLVerboseModeLogData)) return;
  setOption(CURLOPT_ACCEPT_ENCODING, "");
  setOption(CURLOPT_HTTP_CONTENT_DECODING, 1L);
}

void ZVDAVRunner::performCURL() {
  cancelIdleTimer();
  // Armed when the operation is left by an exception or by the thread's end too, without catching: a
  // rethrow would count a thread that ends here as an exception, and keep its runner in the pool.
  struct IdleTimerOnUnwind {
    ZVDAVRunner& runner;
    bool isDone = false;
    ~IdleTimerOnUnwind() {
      if (isDone) return;
      // Scheduling the timer wakes the main loop, with a write.
      const CancellationHeldOff heldOff;
      runner.armIdleTimer();
    }
  } idleTimer{*this};
  runOperation();
  idleTimer.isDone = true;
  armIdleTimer();
}

void ZVDAVRunner::runOperation() {
  _result = _refusal;
  if (_result == CURLE_OK && !isHostWithNameReachable(requestHost())) _result = CURLE_COULDNT_RESOLVE_HOST;
  if (_result != CURLE_OK) return;

  transfer();
  if (_result == CURLE_PEER_FAILED_VERIFICATION) {
    handleCertificateFailure();
    return;
  }
  for (int repeats = 0; repeats < kMaximumRepeats && isSpuriousRefusal(); ++repeats) transfer();
}

void ZVDAVRunner::transfer() {
  _headerData = nullptr;
  _writeData = nullptr;
  resetReadBookmark();
  _result = performTransfer();
}

bool ZVDAVRunner::isSpuriousRefusal() const {
  if (_result != CURLE_HTTP_RETURNED_ERROR || responseCode() != kMethodNotAllowed) return false;
  const auto domain = NSUserDefaults::standardUserDefaults().stringForKey(ZVDAVRunnerCalendarProviderDomain);
  return domain && !isEmpty(domain) && endsWithString(requestHost(), domain);
}

void ZVDAVRunner::cancelIdleTimer() {
  if (const auto timer = std::exchange(_timeToLive, nullptr)) timer->invalidate();
}

void ZVDAVRunner::armIdleTimer() {
  cancelIdleTimer();
  const auto pool = manager();
  if (!pool) return;

  const auto close = [pool](const Ref<NSTimer>& timer) { pool->timeToCloseConnection(timer); };
  const auto identity = NSArray::array({pool->keyStringForURL(requestURL(), _username), _uuid});
  _timeToLive = make<NSTimer>(kIdleTime, close, identity, false);
  NSRunLoop::mainRunLoop()->addTimer(_timeToLive);
}

std::size_t ZVDAVRunner::readDataIntoPtr(void* buffer, std::size_t size, std::size_t numberOfBytes) {
  if (!_readData || _readDataBookmark >= _readData->length()) return 0;
  const NSUInteger count =
      std::min<NSUInteger>(size * numberOfBytes, _readData->length() - _readDataBookmark);
  _readData->getBytes(buffer, {_readDataBookmark, count});
  _readDataBookmark += count;
  return count;
}

int ZVDAVRunner::resetReadBookmark() {
  _readDataBookmark = 0;
  return CURLIOE_OK;
}

std::size_t ZVDAVRunner::headerDataReceived(const void* bytes, std::size_t size, std::size_t numberOfBytes) {
  collectHeaderLine(_headerData, {static_cast<const char*>(bytes), size * numberOfBytes});
  return size * numberOfBytes;
}

std::size_t ZVDAVRunner::writeDataFromPtr(const void* bytes, std::size_t size, std::size_t numberOfBytes) {
  if (!_writeData) _writeData = make<NSMutableData>();
  _writeData->appendBytes(bytes, size * numberOfBytes);
  return size * numberOfBytes;
}

std::size_t ZVDAVRunnerReadData(char* buffer, std::size_t size, std::size_t count, void* runner) {
  return runnerFrom(runner).readDataIntoPtr(buffer, size, count);
}

std::size_t ZVDAVRunnerWriteHeader(char* bytes, std::size_t size, std::size_t count, void* runner) try {
  return runnerFrom(runner).headerDataReceived(bytes, size, count);
} catch (const std::bad_alloc&) {
  return CURL_WRITEFUNC_ERROR;
}

std::size_t ZVDAVRunnerWriteData(char* bytes, std::size_t size, std::size_t count, void* runner) try {
  return runnerFrom(runner).writeDataFromPtr(bytes, size, count);
} catch (const std::bad_alloc&) {
  return CURL_WRITEFUNC_ERROR;
}

curlioerr ZVDAVRunnerIOControl(CURL* /*easy*/, int command, void* runner) {
  if (command != CURLIOCMD_RESTARTREAD) return CURLIOE_UNKNOWNCMD;
  return static_cast<curlioerr>(runnerFrom(runner).resetReadBookmark());
}

}  // namespace zv
