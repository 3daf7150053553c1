#include "ZVFoundation/Platform/Machine/Private/NetworkWatch.h"

#include <glib-unix.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Files/Private/KeptDescriptor.h"
#include "ZVFoundation/Platform/Objects/Weak.h"
#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"
#include "ZVFoundation/Platform/Scheduling/Private/CancellationHeldOff.h"

namespace zv {
namespace {

/// The kernel announces that a link or an address has gone before it takes the routes away, and of
/// IPv4 routes that go this way it says nothing. So the announcement is given time to come true.
constexpr NSTimeInterval kSettlingTime = 0.2;

constexpr std::uint32_t groupsOf(NetworkWatch::Subject subject) {
  constexpr std::uint32_t kIPv4 = RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
  constexpr std::uint32_t kIPv6 = RTMGRP_IPV6_IFADDR | RTMGRP_IPV6_ROUTE;
  constexpr std::uint32_t kRules = RTMGRP_IPV4_RULE | 1U << (RTNLGRP_IPV6_RULE - 1);
  return subject == NetworkWatch::Subject::routing ? RTMGRP_LINK | kIPv4 | kIPv6 | kRules : kIPv4;
}

FileDescriptor subscribe(std::uint32_t groups) {
  FileDescriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = groups;
  if (!socket || bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return {};
  }
  return socket;
}

/// What changed is not read from the messages, so it does no harm that a full queue loses some.
void discardMessages(int socket) {
  char firstByte = 0;
  while (recv(socket, &firstByte, 1, 0) >= 0 || errno == ENOBUFS) continue;
}

}  // namespace

/// Belongs to the GLib source, so the socket stays open for as long as the loop may poll it.
struct NetworkWatch::Listener {
  FileDescriptor socket;
  /// Of the socket, as subscribed.
  struct stat status;
  Weak<NetworkWatch> watch;

  static gboolean socketIsReadable(int socket, GIOCondition, gpointer data) {
    auto& listener = *static_cast<Listener*>(data);
    const auto watch = listener.watch.lock();
    // A host may have closed the socket and opened something of its own under its number, which is
    // not the watch's to read or to close. The watch listens on a socket of its own again, and
    // calls, since it cannot tell what it missed meanwhile.
    if (!keepIfStillTheFile(listener.socket, listener.status)) {
      if (watch) watch->listenAgain();
      return G_SOURCE_REMOVE;
    }
    discardMessages(socket);
    if (watch) watch->callOnceSettled();
    return G_SOURCE_CONTINUE;
  }

  static void destroy(gpointer data) {
    auto* listener = static_cast<Listener*>(data);
    keepIfStillTheFile(listener->socket, listener->status);
    delete listener;
  }
};

Ref<NetworkWatch> NetworkWatch::watch(Subject subject, NSInvocation call) {
  auto watch = Ref<NetworkWatch>::adopt(new NetworkWatch(subject, std::move(call)));
  watch->_source = watch->listen();
  return watch->_source ? watch : nullptr;
}

NetworkWatch::~NetworkWatch() {
  if (!_source) return;
  // Handing the call over wakes the main loop, with a write.
  const CancellationHeldOff heldOff;
  performOnMainThread([source = _source] {
    g_source_destroy(source);
    g_source_unref(source);
  });
}

_GSource* NetworkWatch::listen() {
  FileDescriptor socket = subscribe(groupsOf(_subject));
  struct stat status{};
  if (!socket || fstat(socket.get(), &status) != 0) return nullptr;
  GSource* source = g_unix_fd_source_new(socket.get(), G_IO_IN);
  g_source_set_callback(source, G_SOURCE_FUNC(Listener::socketIsReadable),
                        new Listener{std::move(socket), status, Weak<NetworkWatch>(this)}, Listener::destroy);
  g_source_attach(source, NSRunLoop::mainRunLoop()->contextForMode());
  return source;
}

void NetworkWatch::listenAgain() {
  GSource* const source = listen();
  if (!source) return;  // The one of before stays, so that it is let go of once, when the watch ends.
  g_source_destroy(_source);
  g_source_unref(std::exchange(_source, source));
  callOnceSettled();
}

void NetworkWatch::callOnceSettled() {
  if (std::exchange(_isSettling, true)) return;
  NSRunLoop::mainRunLoop()->addTimer(
      NSTimer::timerWithTimeInterval(kSettlingTime, [weakSelf = Weak<NetworkWatch>(this)] {
        const auto self = weakSelf.lock();
        if (!self) return;
        self->_isSettling = false;
        self->_call.invoke();
      }));
}

}  // namespace zv
