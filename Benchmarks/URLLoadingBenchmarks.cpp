/*
 * Loads a 1 GiB body from a local Apache server through `NSURLConnection` under a webcal address,
 * and times it against bare libcurl; a second row measures the memory added when the delegate is
 * slow. Both loaders only count bytes and then check the total, so a broken transfer ends the run
 * instead of looking fast. The server and its file are made when an address is first asked for,
 * ahead of the timed loops, and are shared from then on.
 */
#include <curl/curl.h>

#include <chrono>
#include <thread>

#include "Benchmarks/Support/SetUp.h"
#include "Tests/Support/Servers/ApacheServer.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"
#include "ZVFoundation/Platform/URLLoading/NSURLConnection.h"

namespace zv {
namespace {

using bench::kMebibyte;

std::string bodyAddress() {
  static const test::ApacheServer server({.logsRequests = false});
  if (!server.has("/big")) {
    // `resize_file` needs an existing file, so an empty one is written before it grows.
    server.write("/big", "");
    bench::growToGibibyte(server.localPath("/big"));
  }
  return server.url("/big");
}

void checkLength(size_t length) {
  bench::require(length == bench::kGibibyte, "The body did not arrive whole");
}

struct Counter : NSObject, NSURLConnectionDelegate {
  void connectionDidReceiveData(const Ref<NSURLConnection>&, const Ref<NSData>& data) override {
    // True when this piece crosses a MiB boundary: 1,000,000 bytes plus 100,000 passes 1,048,576,
    // so the quotient goes from 0 to 1. A piece that crosses several boundaries still pauses once.
    if ((length + data->length()) / kMebibyte > length / kMebibyte) {
      std::this_thread::sleep_for(pausePerMebibyte);
    }
    length += data->length();
  }
  void connectionDidFinishLoading(const Ref<NSURLConnection>&) override { hasEnded = true; }
  // A failure must end the wait in `loadWebcal` too; the length check there then reports it.
  void connectionDidFailWithError(const Ref<NSURLConnection>&, const Ref<NSError>&) override {
    hasEnded = true;
  }

  std::chrono::milliseconds pausePerMebibyte{0};
  size_t length = 0;
  bool hasEnded = false;
};

void loadWebcal(const std::string& address, std::chrono::milliseconds pausePerMebibyte = {}) {
  const auto counter = make<Counter>();
  counter->pausePerMebibyte = pausePerMebibyte;
  NSURLConnection::connectionWithRequest(
      NSURLRequest::requestWithURL(NSURL::URLWithString(test::withScheme("webcal", address))), counter);
  // The callbacks set the flag, so it is checked again after each turn, which may itself wait
  // without a practical limit.
  while (!counter->hasEnded) {
    NSRunLoop::currentRunLoop()->runMode(NSDefaultRunLoopMode, NSDate::distantFuture());
  }
  checkLength(counter->length);
}

size_t countBytes(char* /*bytes*/, size_t size, size_t count, void* length) {
  *static_cast<size_t*>(length) += size * count;
  // libcurl takes any other number than it passed in as an error and aborts the transfer.
  return size * count;
}

void loadWithBareCURL(const std::string& address) {
  size_t length = 0;
  // A new handle for each load means that every iteration also pays for its own connection.
  const CHandle<CURL, curl_easy_cleanup> easy(curl_easy_init());
  curl_easy_setopt(easy.get(), CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, countBytes);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &length);
  curl_easy_perform(easy.get());
  checkLength(length);
}

const bench::Ratio kTime(
    "URL loading: 1 GiB through a webcal URL / bare libcurl", 1.3,
    [](benchmark::State& state) {
      const std::string address = bodyAddress();
      for (auto _ : state) loadWebcal(address);
    },
    [](benchmark::State& state) {
      const std::string address = bodyAddress();
      for (auto _ : state) loadWithBareCURL(address);
    });

const bench::Figure kMemory("URL loading: memory added by 1 GiB for a slow delegate", "MiB", 64, [] {
  const std::string address = bodyAddress();
  // At 3 ms for each of up to 1,024 boundaries the delegate takes about 3 s, time in which unread
  // data could pile up in memory.
  return bench::addedMemory([&] { loadWebcal(address, std::chrono::milliseconds(3)); });
});

}  // namespace
}  // namespace zv
