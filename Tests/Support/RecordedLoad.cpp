/*
 * Starts a URL load with itself as the delegate, and notes each callback as a word in one string,
 * beside the response, body and error that came with it. Waiting ends when the string ends with
 * one of the two final words, so a changed word must be changed in both places.
 */
#include "Tests/Support/RecordedLoad.h"

#include "Tests/Support/Testing.h"

namespace zv::test {

Ref<RecordedLoad> RecordedLoad::start(const Ref<NSURLRequest>& request) {
  auto load = make<RecordedLoad>();
  load->connection = NSURLConnection::connectionWithRequest(request, load);
  EXPECT_EQ(load->calls, "") << "The delegate was called before the run loop ran";
  return load;
}

Ref<RecordedLoad> RecordedLoad::start(const std::string& url) {
  return start(NSURLRequest::requestWithURL(NSURL::URLWithString(url)));
}

void RecordedLoad::waitForEnd() const {
  EXPECT_TRUE(runUntil([this] { return calls.ends_with("finish") || calls.ends_with("failure"); })) << calls;
}

std::string RecordedLoad::failure() const {
  return error ? NSString::stringWithFormat("%@ %d", error->domain(), error->code())->UTF8String() : "";
}

void RecordedLoad::connectionDidReceiveResponse(const Ref<NSURLConnection>& sender,
                                                const Ref<NSURLResponse>& received) {
  record(sender, "response");
  response = received;
}

void RecordedLoad::connectionDidReceiveData(const Ref<NSURLConnection>& sender, const Ref<NSData>& data) {
  // Three chunks in a row leave a single "data", so the record does not depend on how the body was
  // split. The checks in record run only for the first chunk of a run.
  if (!calls.ends_with("data")) record(sender, "data");
  body += data->view();
  afterData();
}

void RecordedLoad::connectionDidFinishLoading(const Ref<NSURLConnection>& sender) {
  record(sender, "finish");
}

void RecordedLoad::connectionDidFailWithError(const Ref<NSURLConnection>& sender,
                                              const Ref<NSError>& failure) {
  record(sender, "failure");
  error = failure;
}

void RecordedLoad::record(const Ref<NSURLConnection>& sender, const std::string& call) {
  EXPECT_EQ(std::this_thread::get_id(), _thread);
  // The connection is stored after connectionWithRequest returns, so a callback made before that
  // fails here.
  EXPECT_EQ(sender, connection);
  calls += calls.empty() ? call : " " + call;
}

std::string countingText(size_t size) {
  std::string text;
  // For size 5, the numbers 0, 1 and 2 with their newlines make 6 bytes, and the cut below drops
  // the last newline.
  for (int number = 0; text.size() < size; ++number) text += std::to_string(number) + '\n';
  text.resize(size);
  return text;
}

}  // namespace zv::test
