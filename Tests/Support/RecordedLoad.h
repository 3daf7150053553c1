#pragma once

#include <functional>
#include <string>
#include <thread>

#include "ZVFoundation/Platform/URLLoading/NSURLConnection.h"

namespace zv::test {

/// A URL connection, and what its delegate has heard.
class RecordedLoad : public NSObject, public NSURLConnectionDelegate {
 public:
  static Ref<RecordedLoad> start(const Ref<NSURLRequest>& request);
  static Ref<RecordedLoad> start(const std::string& url);

  /// Starts the load, and runs the run loop until it has ended.
  template <class Source>
  static Ref<RecordedLoad> of(const Source& source) {
    auto load = start(source);
    load->waitForEnd();
    return load;
  }

  void waitForEnd() const;
  /// The failure as "domain code"; empty when there was none.
  std::string failure() const;

  Ref<NSURLConnection> connection;
  /// The calls in order, a run of data as one: "response data finish".
  std::string calls;
  Ref<NSURLResponse> response;
  std::string body;
  Ref<NSError> error;
  /// Runs at the end of each call with data.
  std::function<void()> afterData = [] {};

 private:
  void connectionDidReceiveResponse(const Ref<NSURLConnection>&, const Ref<NSURLResponse>&) override;
  void connectionDidReceiveData(const Ref<NSURLConnection>&, const Ref<NSData>&) override;
  void connectionDidFinishLoading(const Ref<NSURLConnection>&) override;
  void connectionDidFailWithError(const Ref<NSURLConnection>&, const Ref<NSError>&) override;
  void record(const Ref<NSURLConnection>& sender, const std::string& call);

  const std::thread::id _thread = std::this_thread::get_id();
};

/// Bytes that do not repeat, so that a lost, doubled or misplaced chunk shows.
std::string countingText(size_t size);

}  // namespace zv::test
