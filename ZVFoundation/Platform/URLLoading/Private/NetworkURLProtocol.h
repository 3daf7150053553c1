#pragma once

#include <curl/curl.h>

#include <atomic>
#include <memory>

#include "ZVFoundation/Platform/URLLoading/NSURLProtocol.h"
#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"

namespace zv {

/// Loads "http", "https" and "ftp" URLs, written in any case, with libcurl.
class NetworkURLProtocol : public NSURLProtocol {
 public:
  using NSURLProtocol::NSURLProtocol;

  static bool canInitWithRequest(const Ref<NSURLRequest>& request);

  void startLoading() override;
  void stopLoading() override { _isStopped = true; }

 private:
  static size_t didReceiveHeader(char* bytes, size_t size, size_t count, void* protocol);
  static size_t didReceiveBody(char* bytes, size_t size, size_t count, void* protocol);
  static int didProgress(void* protocol, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  void applyRequest();
  void applyHeaders();
  void applyCallbacks();
  void sendResponseOnce();
  void conclude(CURLcode result);
  bool hasTimedOut() const;

  CURLStringList _headers;
  std::unique_ptr<EasyHandle> _easy;
  NSTimeInterval _lastActivity = 0;
  bool _didSendResponse = false;
  std::atomic<bool> _isStopped = false;
};

}  // namespace zv
