#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "ZVFoundation/Platform/Files/NSFileHandle.h"
#include "ZVFoundation/Platform/Objects/Weak.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"

namespace zv {

class ZVURLUpload;

/// A user-defaults key, unset at first: the one host to which uploads offer Basic authentication
/// only, without waiting to be asked.
inline constexpr const char* ZVURLUploadOnlineDiskHost = "ZVURLUploadOnlineDiskHost";

/// Follows an upload. Every call comes on the main thread, in order; the upload waits for none.
class ZV_EXPORT ZVURLUploadDelegate {
 public:
  /// Once, when the first bytes are about to go out. An empty upload may finish without it.
  virtual void uploadDidBegin(const Ref<ZVURLUpload>& /*upload*/) {}
  /// The bytes sent since the last call, often 0. Bytes that have to be sent again, as after a
  /// redirect, count once, so that the lengths add up to `fileSize`.
  virtual void uploadDidSendDataOfLength(const Ref<ZVURLUpload>& /*upload*/, std::uint64_t /*length*/) {}
  virtual void uploadDidFinish(const Ref<ZVURLUpload>& /*upload*/) {}
  /// The domain is "HTTPStatusError" or `ZVCURLErrorDomain`. An upload that has been cancelled does not fail.
  virtual void uploadDidFailWithError(const Ref<ZVURLUpload>& /*upload*/, const Ref<NSError>& /*error*/) {}

 protected:
  ~ZVURLUploadDelegate() = default;
};

/// Sends a file or a block of data to an HTTP, FTP, SFTP, SCP or TFTP URL, in the background.
///
/// Making an upload starts it: it takes its turn on `ZVDAVWriteOperationQueue`, and lives until it
/// has run. The request's time-out limits the whole transfer, so a large file needs a long one, or 0.
///
///     auto request = NSURLRequest::requestWithURL(url);
///     auto upload = ZVURLUpload::initWithRequest(request, data, user, password, this);
class ZV_EXPORT ZVURLUpload : public ZVCURL {
 public:
  /// \name Starting an upload
  /// The delegate may be nil, and is not kept alive. A request without a URL fails an assertion.
  /// @{

  /// Streams a file; nil when it cannot be opened. If it cannot be read, or no longer has the length
  /// that it had here, the upload fails with `CURLE_READ_ERROR`. The file is open from here until
  /// the upload ends, finished, failed or cancelled, and is closed before the delegate hears of the
  /// end. A file that the host opened under its number meanwhile is neither read nor closed.
  static Ref<ZVURLUpload> initWithRequest(const Ref<NSURLRequest>& request,
                                          const Ref<NSString>& localFilePath, const Ref<NSString>& user,
                                          const Ref<NSString>& password,
                                          const Ref<ZVURLUploadDelegate>& delegate);
  static Ref<ZVURLUpload> initWithRequest(const Ref<NSURLRequest>& request,
                                          const Ref<NSString>& localFilePath,
                                          const Ref<ZVURLUploadDelegate>& delegate) {
    return initWithRequest(request, localFilePath, nullptr, nullptr, delegate);
  }
  /// Sends the bytes that `data` holds now. With nil data, the upload only writes to the log.
  static Ref<ZVURLUpload> initWithRequest(const Ref<NSURLRequest>& request, const Ref<NSData>& data,
                                          const Ref<NSString>& user, const Ref<NSString>& password,
                                          const Ref<ZVURLUploadDelegate>& delegate);
  /// @}

  /// Nil for an upload of data.
  const Ref<NSString>& localFilePath() const { return _localFilePath; }
  std::uint64_t fileSize() const { return _fileSize; }
  /// The "ETag" of the server's last reply, quotes included, or nil. Ask once the upload has finished.
  Ref<NSString> entityTagOfUploadedFile() const;

  /// Any thread may cancel. An upload that has not started never connects; a running one stops before
  /// its next block, which may leave a part of the file on the server; one whose last block has gone
  /// out still finishes.
  void cancel() { _shouldCancel = true; }

  /// A file that is still open, as when the queue's operation was cancelled before it ran, is closed
  /// only while its number still stands for it.
  ~ZVURLUpload() override;

  Ref<NSError> errorForCURLResult(int result) const override { return errorPreferringHTTPStatus(result); }

  /// \name What libcurl's callbacks do
  /// @{
  std::size_t headerDataReceived(const char* bytes, std::size_t size, std::size_t numberOfBytes);
  std::size_t readBytesIntoPtr(char* buffer, std::size_t size, std::size_t numberOfBytes);
  void notifyDelegateOfDataSent(double bytesSent);
  curlioerr resetFileHandle();
  /// @}

 protected:
  ZVURLUpload(const Ref<NSURLRequest>& request, const Ref<NSData>& data, const Ref<NSString>& user,
              const Ref<NSString>& password, const Ref<ZVURLUploadDelegate>& delegate);
  ZVURLUpload(const Ref<NSURLRequest>& request, const Ref<NSString>& localFilePath,
              Ref<NSFileHandle> fileHandle, const Ref<NSString>& user, const Ref<NSString>& password,
              const Ref<ZVURLUploadDelegate>& delegate);

  /// Puts the upload at the end of its collection's queue.
  void enqueue();

  void prepareCURL() override;
  void performCURL() override;

 private:
  void urlUploadThread();
  void applyCallbacks();
  CURLcode transfer();
  bool runsAgain(CURLcode result);
  bool requeueIfNeverTried(CURLcode result);
  void closeFile();
  template <class... Parameters, class... Arguments>
  void tellDelegate(void (ZVURLUploadDelegate::*method)(const Ref<ZVURLUpload>&, Parameters...),
                    const Arguments&... arguments);
  bool readFile(char* buffer, NSRange range);

  const Ref<NSString> _localFilePath;
  const Ref<NSFileHandle> _fileHandle;
  /// Of the file, as opened.
  struct stat _fileStatus{};
  const Ref<NSData> _dataToUpload;
  const std::uint64_t _fileSize;
  const Weak<ZVURLUploadDelegate> _nonretainedDelegate;
  const bool _hasDelegate;
  std::atomic<bool> _shouldCancel = false;

  /// What the last read handed to libcurl, of the data or of the file.
  NSRange _lastUploadedDataRange{};
  /// The most that libcurl has reported as sent.
  std::uint64_t _lastULNowValue = 0;
  bool _sentDidBegin = false;
  int _requeueCount = 0;

  /// Guards `_headerData`.
  mutable std::mutex _threadLock;
  Ref<NSMutableData> _headerData;
};

/// libcurl's read, header, progress and ioctl callbacks. `upload` is the `ZVURLUpload`.
extern "C" {
ZV_EXPORT std::size_t ZVURLUploadRead(char* buffer, std::size_t size, std::size_t count, void* upload);
ZV_EXPORT std::size_t ZVURLUploadWriteHeader(char* bytes, std::size_t size, std::size_t count, void* upload);
ZV_EXPORT int ZVURLProgress(void* upload, double downloadTotal, double downloaded, double uploadTotal,
                            double uploaded);
ZV_EXPORT curlioerr ZVURLIOControl(CURL* easy, int command, void* upload);
}

}  // namespace zv
