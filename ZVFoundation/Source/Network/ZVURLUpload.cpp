#include "ZVFoundation/Source/Network/ZVURLUpload.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

#include "ZVFoundation/Platform/Files/NSFileManager.h"
#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Files/Private/KeptDescriptor.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"
#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"
#include "ZVFoundation/Source/Network/ZVDAVWriteOperationQueue.h"

namespace zv {
namespace {

/// With some others, such as LDAP, libcurl would fetch the URL instead and call that a success.
constexpr const char* kSchemesThatStore = "http,https,ftp,ftps,sftp,scp,tftp,file";

constexpr int kMostRequeues = 3;
constexpr std::chrono::milliseconds kPauseBeforeRequeue{200};

/// libcurl ends a transfer with `CURLE_READ_ERROR` on a count that is too large and has no other meaning.
constexpr std::size_t kReadFailure = std::numeric_limits<std::size_t>::max();

/// Of the file that a link leads to, since that is the one that is read.
std::uint64_t sizeOfFile(const Ref<NSString>& path) {
  const auto attributes =
      NSFileManager::defaultManager().attributesOfItemAtPath(path->stringByResolvingSymlinksInPath());
  return attributes ? attributes->objectForKey<NSNumber>(NSFileSize)->unsignedLongLongValue() : 0;
}

bool isOnlineDiskHost(const Ref<NSString>& host) {
  return host && host->isEqualToString(
                     NSUserDefaults::standardUserDefaults().stringForKey(ZVURLUploadOnlineDiskHost));
}

}  // namespace

ZVURLUpload::ZVURLUpload(const Ref<NSURLRequest>& request, const Ref<NSData>& data, const Ref<NSString>& user,
                         const Ref<NSString>& password, const Ref<ZVURLUploadDelegate>& delegate)
    : ZVCURL(request, user, password),
      _dataToUpload(data ? data->copy() : nullptr),
      _fileSize(data ? data->length() : 0),
      _nonretainedDelegate(delegate),
      _hasDelegate(delegate) {}

ZVURLUpload::ZVURLUpload(const Ref<NSURLRequest>& request, const Ref<NSString>& localFilePath,
                         Ref<NSFileHandle> fileHandle, const Ref<NSString>& user,
                         const Ref<NSString>& password, const Ref<ZVURLUploadDelegate>& delegate)
    : ZVCURL(request, user, password),
      _localFilePath(localFilePath),
      _fileHandle(std::move(fileHandle)),
      _fileSize(sizeOfFile(localFilePath)),
      _nonretainedDelegate(delegate),
      _hasDelegate(delegate) {
  if (_fileHandle) fstat(_fileHandle->fileDescriptor().get(), &_fileStatus);
}

ZVURLUpload::~ZVURLUpload() { closeFile(); }

Ref<ZVURLUpload> ZVURLUpload::initWithRequest(const Ref<NSURLRequest>& request,
                                              const Ref<NSString>& localFilePath, const Ref<NSString>& user,
                                              const Ref<NSString>& password,
                                              const Ref<ZVURLUploadDelegate>& delegate) {
  Ref<NSFileHandle> file = NSFileHandle::fileHandleForReadingAtPath(localFilePath);
  if (!file) return nullptr;
  auto upload = Ref<ZVURLUpload>::adopt(
      new ZVURLUpload(request, localFilePath, std::move(file), user, password, delegate));
  upload->enqueue();
  return upload;
}

Ref<ZVURLUpload> ZVURLUpload::initWithRequest(const Ref<NSURLRequest>& request, const Ref<NSData>& data,
                                              const Ref<NSString>& user, const Ref<NSString>& password,
                                              const Ref<ZVURLUploadDelegate>& delegate) {
  auto upload = Ref<ZVURLUpload>::adopt(new ZVURLUpload(request, data, user, password, delegate));
  upload->enqueue();
  return upload;
}

Ref<NSString> ZVURLUpload::entityTagOfUploadedFile() const {
  const std::lock_guard lock(_threadLock);
  const auto fields = dictionaryForServerHTTPHeaders(_headerData);
  return fields ? fields->objectForKey<NSString>("etag") : nullptr;
}

template <class... Parameters, class... Arguments>
void ZVURLUpload::tellDelegate(void (ZVURLUploadDelegate::*method)(const Ref<ZVURLUpload>&, Parameters...),
                               const Arguments&... arguments) {
  if (!_hasDelegate) return;
  performOnMainThread([upload = Ref<ZVURLUpload>(this), method, arguments...] {
    if (const auto delegate = upload->_nonretainedDelegate.lock()) (*delegate.*method)(upload, arguments...);
  });
}

void ZVURLUpload::enqueue() {
  const auto operation =
      make<NSInvocationOperation>([upload = Ref<ZVURLUpload>(this)] { upload->urlUploadThread(); });
  ZVDAVWriteOperationQueue::sharedQueue().addOperation(operation, requestURL());
}

void ZVURLUpload::urlUploadThread() {
  try {
    prepareCURL();
    performCURL();
  } catch (const std::exception& exception) {
    NSLog("ZVURLUpload failed due to exception: %@", exception);
    closeFile();
  }
}

void ZVURLUpload::prepareCURL() {
  const Ref<NSMutableURLRequest> closingRequest = _request->mutableCopy();
  closingRequest->setValue("close", "Connection");
  prepareCURLForRequest(closingRequest);

  NSAssert(_fileHandle || _dataToUpload, "ZVURLUpload doesn't know the data size!");
  setOption(CURLOPT_UPLOAD, 1L);
  setOption(CURLOPT_PROTOCOLS_STR, kSchemesThatStore);
  setOption(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(_fileSize));
  setOption(CURLOPT_FORBID_REUSE, 1L);
  applyCallbacks();
  if (isOnlineDiskHost(requestHost())) setOption(CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
}

void ZVURLUpload::applyCallbacks() {
  setOption(CURLOPT_READDATA, this);
  setOption(CURLOPT_READFUNCTION, ZVURLUploadRead);
  setOption(CURLOPT_NOPROGRESS, 0L);
  setOption(CURLOPT_PROGRESSDATA, this);
  CURL_IGNORE_DEPRECATION(setOption(CURLOPT_PROGRESSFUNCTION, ZVURLProgress);)
  CURL_IGNORE_DEPRECATION(setOption(CURLOPT_IOCTLDATA, this);)
  CURL_IGNORE_DEPRECATION(setOption(CURLOPT_IOCTLFUNCTION, ZVURLIOControl);)
  setOption(CURLOPT_HEADERDATA, this);
  setOption(CURLOPT_HEADERFUNCTION, ZVURLUploadWriteHeader);
}

void ZVURLUpload::performCURL() {
  // FTP, SFTP and SCP empty the file on the server before they ask for the first block.
  if (_shouldCancel) return closeFile();

  const CURLcode result = transfer();
  if (runsAgain(result)) return;
  // Before the delegate hears of the end, since it may then close numbers and open files of its own.
  closeFile();
  if (result == CURLE_OK) return tellDelegate(&ZVURLUploadDelegate::uploadDidFinish);
  if (_shouldCancel) return;
  if (const Ref<NSError> error = errorForCURLResult(result)) {
    tellDelegate(&ZVURLUploadDelegate::uploadDidFailWithError, error);
  }
}

/// True when another run has taken the upload over: it has run, once the certificate was accepted, or
/// it waits in the queue. That run reads the file again.
bool ZVURLUpload::runsAgain(CURLcode result) {
  if (result == CURLE_OK || _shouldCancel) return false;
  return (result == CURLE_PEER_FAILED_VERIFICATION && handleCertificateFailure()) ||
         requeueIfNeverTried(result);
}

/// The host may have closed the file's number and opened a file of its own under it, which is not
/// the upload's to close.
void ZVURLUpload::closeFile() {
  if (_fileHandle && keepIfStillTheFile(_fileHandle->fileDescriptor(), _fileStatus)) {
    _fileHandle->fileDescriptor().close();
  }
}

CURLcode ZVURLUpload::transfer() {
  // An earlier run may have sent some of the body before it was redirected.
  if (_lastUploadedDataRange.end() > 0 && resetFileHandle() != CURLIOE_OK) return CURLE_SEND_FAIL_REWIND;
  return performTransfer();
}

/// A failure to connect without a system error means that there was no socket to try with, which may pass.
bool ZVURLUpload::requeueIfNeverTried(CURLcode result) {
  const long systemError = infoOf<long>(_curlPtr, CURLINFO_OS_ERRNO);
  if (result != CURLE_COULDNT_CONNECT || systemError != 0 || _requeueCount == kMostRequeues) return false;
  ++_requeueCount;
  std::this_thread::sleep_for(kPauseBeforeRequeue);
  enqueue();
  return true;
}

std::size_t ZVURLUpload::headerDataReceived(const char* bytes, std::size_t size, std::size_t numberOfBytes) {
  const std::string_view line(bytes, size * numberOfBytes);
  const std::lock_guard lock(_threadLock);
  collectHeaderLine(_headerData, line);
  return line.size();
}

std::size_t ZVURLUpload::readBytesIntoPtr(char* buffer, std::size_t size, std::size_t numberOfBytes) {
  if (_shouldCancel) return CURL_READFUNC_ABORT;

  const NSUInteger start = _lastUploadedDataRange.end();
  const NSRange range{start, std::min<NSUInteger>(size * numberOfBytes, _fileSize - start)};
  if (_dataToUpload) {
    _dataToUpload->getBytes(buffer, range);
  } else if (!readFile(buffer, range)) {
    return kReadFailure;
  }
  _lastUploadedDataRange = range;

  if (!std::exchange(_sentDidBegin, true)) tellDelegate(&ZVURLUploadDelegate::uploadDidBegin);
  return range.length;
}

/// False when the file turns out shorter or longer than the server was told.
bool ZVURLUpload::readFile(char* buffer, NSRange range) {
  // The file waits in the queue: a host may have closed its number meanwhile, and opened a file of
  // its own under it, which must neither reach the server nor be closed.
  if (!keepIfStillTheFile(_fileHandle->fileDescriptor(), _fileStatus)) return false;
  const bool isLastBlock = range.end() == _fileSize;
  const Ref<NSData> block = _fileHandle->readDataOfLength(range.length + (isLastBlock ? 1 : 0));
  if (block->length() != range.length) return false;
  block->getBytes(buffer, {0, range.length});
  return true;
}

void ZVURLUpload::notifyDelegateOfDataSent(double bytesSent) {
  const std::uint64_t total = std::max(static_cast<std::uint64_t>(std::max(bytesSent, 0.0)), _lastULNowValue);
  tellDelegate(&ZVURLUploadDelegate::uploadDidSendDataOfLength,
               total - std::exchange(_lastULNowValue, total));
}

curlioerr ZVURLUpload::resetFileHandle() {
  try {
    if (_fileHandle) _fileHandle->seekToFileOffset(0);
  } catch (const std::exception&) {
    return CURLIOE_FAILRESTART;
  }
  _lastUploadedDataRange = {};
  return CURLIOE_OK;
}

std::size_t ZVURLUploadRead(char* buffer, std::size_t size, std::size_t count, void* upload) try {
  return static_cast<ZVURLUpload*>(upload)->readBytesIntoPtr(buffer, size, count);
} catch (const std::exception&) {
  return kReadFailure;
}

std::size_t ZVURLUploadWriteHeader(char* bytes, std::size_t size, std::size_t count, void* upload) try {
  return static_cast<ZVURLUpload*>(upload)->headerDataReceived(bytes, size, count);
} catch (const std::exception&) {
  return CURL_WRITEFUNC_ERROR;
}

int ZVURLProgress(void* upload, double /*downloadTotal*/, double /*downloaded*/, double /*uploadTotal*/,
                  double uploaded) try {
  static_cast<ZVURLUpload*>(upload)->notifyDelegateOfDataSent(uploaded);
  return 0;
} catch (const std::exception&) {
  return 0;  // A report that is lost is no reason to stop.
}

curlioerr ZVURLIOControl(CURL* /*easy*/, int command, void* upload) {
  if (command != CURLIOCMD_RESTARTREAD) return CURLIOE_UNKNOWNCMD;
  return static_cast<ZVURLUpload*>(upload)->resetFileHandle();
}

}  // namespace zv
