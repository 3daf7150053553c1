#include "ZVFoundation/Platform/URLLoading/NSURLConnection.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"
#include "ZVFoundation/Platform/URLLoading/Private/FileURLProtocol.h"
#include "ZVFoundation/Platform/URLLoading/Private/NetworkURLProtocol.h"
#include "ZVFoundation/Platform/URLLoading/Private/URLErrors.h"

namespace zv {
namespace {

/// How many bytes may wait for the delegate before the protocol is held up.
constexpr size_t kBacklogLimit = size_t{8} << 20;
/// While data flows, the run loop comes back for it at this pace. Waking it for each chunk would cost
/// the protocol's thread more than receiving the chunk does.
constexpr NSTimeInterval kStreamingInterval = 0.001;
constexpr std::chrono::milliseconds kLongestTurn{10};

/// One delegate call that is still to be made.
struct Event {
  enum class Kind { response, data, finish, failure };

  bool isLast() const { return kind == Kind::finish || kind == Kind::failure; }

  void tell(NSURLConnectionDelegate& delegate, const Ref<NSURLConnection>& connection) const {
    switch (kind) {
      case Kind::response:
        return delegate.connectionDidReceiveResponse(connection, response);
      case Kind::data:
        return delegate.connectionDidReceiveData(connection, data);
      case Kind::finish:
        return delegate.connectionDidFinishLoading(connection);
      case Kind::failure:
        return delegate.connectionDidFailWithError(connection, error);
    }
  }

  size_t size() const { return sizeof(Event) + (data ? sizeof(NSData) + data->length() : 0); }

  Kind kind;
  Ref<NSURLResponse> response = nullptr;
  Ref<NSData> data = nullptr;
  Ref<NSError> error = nullptr;
};

Ref<NSURLProtocol> protocolForRequest(const Ref<NSURLRequest>& request,
                                      const Ref<NSURLProtocolClient>& client) {
  if (!request->URL()) return nullptr;
  if (request->URL()->isFileURL()) return make<FileURLProtocol>(request, nullptr, client);
  if (NetworkURLProtocol::canInitWithRequest(request)) {
    return make<NetworkURLProtocol>(request, nullptr, client);
  }
  return NSURLProtocol::protocolForRequest(request, client);
}

Ref<NSError> errorForUnservedURL(const Ref<NSURL>& url) {
  return url ? errorForURL(url, NSURLErrorDomain, NSURLErrorUnsupportedURL,
                           "The kind of URL is not supported.")
             : errorForURL(url, NSURLErrorDomain, NSURLErrorBadURL, "The request has no URL.");
}

}  // namespace

/// Carries what a protocol reports over to the delegate's run loop. It and the protocol own each
/// other until the loading ends.
class NSURLConnection::Loading : public NSObject, public NSURLProtocolClient {
 public:
  Loading(Ref<NSURLConnection> connection, Ref<NSURLConnectionDelegate> delegate)
      : _parties{std::move(connection), std::move(delegate), nullptr} {}

  void start(const Ref<NSURLRequest>& request) {
    const auto protocol = protocolForRequest(request, this);
    if (!protocol) return URLProtocolDidFailWithError(nullptr, errorForUnservedURL(request->URL()));
    _parties.protocol = protocol;
    try {
      NSThread::detachNewThread([self = Ref<Loading>(this), protocol] { self->run(protocol); });
    } catch (const std::exception&) {
      failWithCurrentException(protocol);
    }
  }

  void cancel() {
    std::unique_lock lock(_mutex);
    const Parties parties = end();
    lock.unlock();
    if (parties.protocol) parties.protocol->stopLoading();
  }

  void URLProtocolDidReceiveResponse(const Ref<NSURLProtocol>&, const Ref<NSURLResponse>& response,
                                     NSURLCacheStoragePolicy) override {
    post({.kind = Event::Kind::response, .response = response});
  }

  void URLProtocolDidLoadData(const Ref<NSURLProtocol>&, const Ref<NSData>& data) override {
    post({.kind = Event::Kind::data, .data = data->copy()});
  }

  void URLProtocolDidFinishLoading(const Ref<NSURLProtocol>&) override { post({Event::Kind::finish}); }

  void URLProtocolDidFailWithError(const Ref<NSURLProtocol>&, const Ref<NSError>& error) override {
    post({.kind = Event::Kind::failure, .error = error});
  }

 private:
  struct Parties {
    Ref<NSURLConnection> connection;
    Ref<NSURLConnectionDelegate> delegate;
    Ref<NSURLProtocol> protocol;
  };

  /// A turn on the run loop. One that never comes, because the loop's thread has ended, ends the loading.
  class Delivery : public NSObject {
   public:
    explicit Delivery(Ref<Loading> loading) : _loading(std::move(loading)) {}
    ~Delivery() override {
      if (_loading) _loading->cancel();
    }

    void run() { std::exchange(_loading, nullptr)->deliver(); }

   private:
    Ref<Loading> _loading;
  };

  void run(const Ref<NSURLProtocol>& protocol) {
    handlingExceptions([&] { protocol->startLoading(); }, [&] { failWithCurrentException(protocol); },
                       [&] {
                         // The protocol ended the thread, which goes on ending.
                         URLProtocolDidFailWithError(
                             protocol, errorForURL(protocol->request()->URL(), NSURLErrorDomain,
                                                   NSURLErrorUnknown, "The loading's thread has ended."));
                       });
  }

  /// Call from a handler.
  void failWithCurrentException(const Ref<NSURLProtocol>& protocol) {
    const auto error = errorForURL(protocol->request()->URL(), NSURLErrorDomain, NSURLErrorUnknown,
                                   describeCurrentException());
    URLProtocolDidFailWithError(protocol, error);
  }

  /// Needs the lock. The caller lets go of the result once it has unlocked, since that runs the
  /// destructors of others.
  Parties end() {
    _hasEnded = true;
    _events.clear();
    _backlog = 0;
    _hasRoom.notify_all();
    return std::exchange(_parties, {});
  }

  void post(Event event) {
    std::unique_lock lock(_mutex);
    if (_hasEnded) return;
    _backlog += event.size();
    _events.push_back(std::move(event));
    const bool needsDelivery = !std::exchange(_isDeliveryScheduled, true);
    const bool isFull = _backlog > kBacklogLimit;
    lock.unlock();
    if (needsDelivery) scheduleDelivery();
    if (isFull) waitForRoom();
  }

  void waitForRoom() {
    // A protocol that reports on the delegate's own thread would wait for itself.
    if (_runLoop.lock() == NSRunLoop::currentRunLoop()) return;
    std::unique_lock lock(_mutex);
    _hasRoom.wait(lock, [this] { return hasRoom(); });
  }

  /// Half of the backlog, so that the threads do not wake each other for every chunk.
  bool hasRoom() const { return _backlog <= kBacklogLimit / 2; }

  void scheduleDelivery() {
    const auto delivery = make<Delivery>(this);
    if (const auto runLoop = _runLoop.lock()) runLoop->perform([delivery] { delivery->run(); });
  }

  void scheduleDeliverySoon() {
    const auto action = [delivery = make<Delivery>(this)] { delivery->run(); };
    NSRunLoop::currentRunLoop()->addTimer(NSTimer::timerWithTimeInterval(kStreamingInterval, action));
  }

  /// Delivers what is waiting now, for a short while, so that the run loop gets to its other work.
  void deliver() {
    const size_t count = beginDelivery();
    if (count == 0) return;
    const auto deadline = std::chrono::steady_clock::now() + kLongestTurn;
    try {
      for (size_t i = 0; i < count && std::chrono::steady_clock::now() < deadline; ++i) deliverNext();
    } catch (...) {
      scheduleDeliverySoon();
      throw;
    }
    scheduleDeliverySoon();
  }

  /// The number of waiting events. With none, the next one has to wake the run loop again.
  size_t beginDelivery() {
    const std::lock_guard lock(_mutex);
    _isDeliveryScheduled = !_events.empty();
    return _events.size();
  }

  void deliverNext() {
    std::unique_lock lock(_mutex);
    if (_events.empty()) return;
    const Event event = std::move(_events.front());
    _events.pop_front();
    _backlog -= event.size();
    if (hasRoom()) _hasRoom.notify_all();
    const Parties parties = event.isLast() ? end() : _parties;
    lock.unlock();
    if (parties.delegate) event.tell(*parties.delegate, parties.connection);
  }

  const Weak<NSRunLoop> _runLoop = NSRunLoop::currentRunLoop();
  std::mutex _mutex;
  std::condition_variable _hasRoom;
  Parties _parties;
  std::deque<Event> _events;
  size_t _backlog = 0;
  bool _isDeliveryScheduled = false;
  bool _hasEnded = false;
};

Ref<NSURLConnection> NSURLConnection::connectionWithRequest(const Ref<NSURLRequest>& request,
                                                            const Ref<NSURLConnectionDelegate>& delegate) {
  checkNotNil(request, "request");
  auto connection = Ref<NSURLConnection>::adopt(new NSURLConnection);
  const auto loading = make<Loading>(connection, delegate);
  connection->_loading = loading;
  loading->start(request);
  return connection;
}

void NSURLConnection::cancel() {
  if (const auto loading = _loading.lock()) loading->cancel();
}

}  // namespace zv
