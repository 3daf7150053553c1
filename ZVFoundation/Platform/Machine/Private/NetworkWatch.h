#pragma once

#include "ZVFoundation/Platform/Objects/NSInvocation.h"

struct _GSource;

namespace zv {

/// Makes a call on the main run loop after the kernel has announced a change of the network, for as
/// long as it lives. A burst of changes gives one call. Any thread may release it. Where a host has
/// closed the watch's socket and its own descriptor got the number, the watch neither reads nor
/// closes that, listens on a socket of its own again, and calls once.
class NetworkWatch : public NSObject {
 public:
  enum class Subject {
    /// The machine's IPv4 addresses, and the routes that come and go with them.
    ipv4Configuration,
    /// All that decides where a packet can go: links, addresses, routes and routing rules.
    routing,
  };

  /// For the main thread. Nil when the kernel refuses a netlink socket.
  [[nodiscard]] static Ref<NetworkWatch> watch(Subject subject, NSInvocation call);
  ~NetworkWatch() override;

 private:
  struct Listener;

  NetworkWatch(Subject subject, NSInvocation call) : _subject(subject), _call(std::move(call)) {}

  /// A source on the main loop that listens on a new socket; null when the kernel refuses one.
  ::_GSource* listen();
  /// On the main thread, in place of a socket that is no longer the watch's.
  void listenAgain();
  void callOnceSettled();

  const Subject _subject;
  const NSInvocation _call;
  ::_GSource* _source = nullptr;
  bool _isSettling = false;
};

}  // namespace zv
