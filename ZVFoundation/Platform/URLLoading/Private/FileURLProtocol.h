#pragma once

#include <atomic>

#include "ZVFoundation/Platform/URLLoading/NSURLProtocol.h"

namespace zv {

/// Loads "file" URLs.
class FileURLProtocol : public NSURLProtocol {
 public:
  using NSURLProtocol::NSURLProtocol;

  void startLoading() override;
  void stopLoading() override { _isStopped = true; }

 private:
  void fail(int errorNumber);

  std::atomic<bool> _isStopped = false;
};

}  // namespace zv
