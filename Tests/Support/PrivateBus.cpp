/*
 * Runs a dbus-daemon for a test, and on it a gnome-keyring-daemon, and speaks to them through one
 * GDBus connection. The bus listens on a socket in its scratch folder, and that address goes into
 * the daemon's configuration, the environment variable of the chosen bus and the connection.
 * Arguments are parsed from text and replies printed back to text, so the keyring part can work on
 * plain strings. Starting and stopping are awaited by asking again until the bus, or the keyring's
 * name on it, is in the wanted state.
 */
#include "Tests/Support/PrivateBus.h"

#include <algorithm>
#include <stdexcept>

#include "Tests/Support/Doubles.h"

namespace zv::test {
namespace {

using Variant = CHandle<GVariant, g_variant_unref>;

constexpr const char* secretService = "org.freedesktop.secrets";
constexpr const char* loginKeyring = "/org/freedesktop/secrets/collection/login";

// A bus denies what no rule allows, so owning names, sending and receiving are allowed here. No
// service folder is listed, which is why nothing is started on demand.
std::string busConfiguration(const std::string& address) {
  return "<busconfig><listen>" + address +
         "</listen><policy context='default'><allow send_destination='*'/><allow receive_sender='*'/>"
         "<allow own='*'/></policy></busconfig>";
}

Variant parse(const std::string& text) {
  // No type is given, so the text must carry its own where it is unclear, as "@a{ss} {}" does for
  // an empty dictionary.
  Variant value(g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, nullptr));
  if (!value) throw std::invalid_argument(text);
  return value;
}

/// The interface and the member of a dotted name.
std::pair<std::string, std::string> split(const std::string& name) {
  // "org.freedesktop.DBus.GetId" gives "org.freedesktop.DBus" and "GetId". Without a dot, both
  // parts are the whole name.
  const auto dot = name.rfind('.');
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

// The members depend on their order in the class: the address needs the folder, and the daemon
// needs the configuration with the address. On destruction the connection goes first, then the
// variable is put back, and only then does the daemon object go.
PrivateBus::PrivateBus(const char* role)
    : _address("unix:path=" + _folder / "bus"),
      _daemon({"dbus-daemon", "--nofork", "--config-file",
               _folder.write("bus.conf", busConfiguration(_address))}),
      _variable(role, _address.c_str()) {
  const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  // Connecting fails until the daemon listens, so each round tries again. A daemon that has ended
  // settles the wait too, which is why the connection is tested once more afterwards.
  const auto isSettled = [&] {
    if (_connection) return true;
    _connection.reset(
        g_dbus_connection_new_for_address_sync(_address.c_str(), flags, nullptr, nullptr, nullptr));
    return _connection || !_daemon.isRunning();
  };
  if (!runUntil(isSettled) || !_connection) throw std::runtime_error("dbus-daemon did not start");
}

std::string PrivateBus::call(const std::string& service, const std::string& path, const std::string& method,
                             const std::string& arguments) const {
  const auto [interface, member] = split(method);
  GError* error = nullptr;
  const Variant reply(g_dbus_connection_call_sync(_connection.get(), service.c_str(), path.c_str(),
                                                  interface.c_str(), member.c_str(), parse(arguments).get(),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error));
  // Wrapped only after the call, which fills in the pointer. It frees the error once the message
  // has been copied into the exception.
  const CHandle<GError, g_error_free> failure(error);
  if (!reply) throw std::runtime_error(method + ": " + failure->message);
  return CHandle<char, g_free>(g_variant_print(reply.get(), false)).get();
}

std::string PrivateBus::askBus(const std::string& method, const std::string& arguments) const {
  return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus." + method, arguments);
}

void PrivateBus::emit(const std::string& path, const std::string& signal,
                      const std::string& arguments) const {
  const auto [interface, member] = split(signal);
  g_dbus_connection_emit_signal(_connection.get(), nullptr, path.c_str(), interface.c_str(), member.c_str(),
                                parse(arguments).get(), nullptr);
  // The bus handles the messages of one connection in order, so the reply to this call shows that
  // it has dealt with the signal.
  askBus("GetId");
}

PrivateKeyring::PrivateKeyring() { start(); }

void PrivateKeyring::start() {
  // With --unlock the daemon reads the password from its standard input. The home folder and the
  // password stay the same, so a second start opens the keyring that the first one stored.
  _daemon.emplace(
      std::vector<std::string>{"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
      ChildProcess::Options{.environment = {"HOME=" + _home.path(), "XDG_DATA_HOME=" + _home.path(),
                                            "XDG_RUNTIME_DIR=" + _home.path()},
                            .inputPath = _home.write("password", "open sesame")});
  awaitService(true);
}

void PrivateKeyring::stop() {
  _daemon.reset();
  awaitService(false);
}

void PrivateKeyring::lock() {
  // The word objectpath gives the array its type; without it, the text would be parsed as an array
  // of strings.
  _bus.call(secretService, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
            std::string("([objectpath '") + loginKeyring + "'],)");
}

std::size_t PrivateKeyring::itemCount() const {
  const auto paths =
      _bus.call(secretService, loginKeyring, "org.freedesktop.Secret.Collection.SearchItems", "(@a{ss} {},)");
  // Each path is printed between two single quotes, so three items give six quotes, and an empty
  // list gives none.
  return std::ranges::count(paths, '\'') / 2;
}

void PrivateKeyring::awaitService(bool isRunning) const {
  const auto name = std::string("('") + secretService + "',)";
  // One test serves both directions: when waiting for the end, the reply "(false,)" makes the
  // inner comparison false, which equals the wanted state.
  if (!runUntil([&] { return (_bus.askBus("NameHasOwner", name) == "(true,)") == isRunning; })) {
    throw std::runtime_error("gnome-keyring-daemon did not start or stop");
  }
}

}  // namespace zv::test
