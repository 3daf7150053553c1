#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/Environment.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"

namespace zv::test {

/// A message bus of the test's own, which starts no services.
class PrivateBus {
 public:
  static constexpr const char* session = "DBUS_SESSION_BUS_ADDRESS";
  static constexpr const char* system = "DBUS_SYSTEM_BUS_ADDRESS";

  /// Stands in for the session or the system bus for as long as it lives.
  explicit PrivateBus(const char* role);

  /// Calls a method, named with its interface, with arguments in GVariant's text form. Gives the
  /// reply in that form, or throws.
  std::string call(const std::string& service, const std::string& path, const std::string& method,
                   const std::string& arguments = "()") const;
  /// The same for a method of the bus itself, such as "NameHasOwner".
  std::string askBus(const std::string& method, const std::string& arguments = "()") const;
  /// Sends a signal to all who listen, and returns when the bus has passed it on.
  void emit(const std::string& path, const std::string& signal, const std::string& arguments) const;

 private:
  ScratchFolder _folder;
  std::string _address;
  ChildProcess _daemon;
  ScopedVariable _variable;
  CHandle<GDBusConnection, g_object_unref> _connection;
};

/// A real, unlocked gnome-keyring that is the Secret Service of a private session bus. The library
/// stays on the first bus that it meets until that has gone, so a test has one at a time.
class PrivateKeyring {
 public:
  PrivateKeyring();

  /// Ends the service. What it has stored is there again after `start`.
  void stop();
  void start();
  /// There is nobody to ask for the password, so it stays locked.
  void lock();

  /// The number of items, whoever wrote them.
  std::size_t itemCount() const;

 private:
  void awaitService(bool isRunning) const;

  ScratchFolder _home;
  PrivateBus _bus{PrivateBus::session};
  std::optional<ChildProcess> _daemon;
};

}  // namespace zv::test
