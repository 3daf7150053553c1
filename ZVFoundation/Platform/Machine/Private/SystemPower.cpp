#include "ZVFoundation/Platform/Machine/Private/SystemPower.h"

#include <gio/gio.h>

#include <list>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/Private/ClosingCHandle.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"
#include "ZVFoundation/Platform/Scheduling/Private/ThreadDefaultContext.h"

namespace zv {
namespace {

struct Registration {
  std::shared_ptr<GDBusConnection> bus;
  IOServiceInterestCallback callback;
};

/// A connection of our own: the one that GIO shares ends the process when the bus goes away. Its
/// last unref closes it.
ClosingCHandle<GDBusConnection, g_object_unref> connectToSystemBus() {
  const CHandle<char, g_free> address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
  if (!address) return nullptr;
  const auto flags =
      G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION;
  return ClosingCHandle<GDBusConnection, g_object_unref>(g_dbus_connection_new_for_address_sync(
      address.get(), static_cast<GDBusConnectionFlags>(flags), nullptr, nullptr, nullptr));
}

void prepareForSleep(GDBusConnection*, const char*, const char*, const char*, const char*,
                     GVariant* arguments, gpointer registration) {
  if (!g_variant_is_of_type(arguments, G_VARIANT_TYPE("(b)"))) return;
  gboolean willSleep = false;
  g_variant_get(arguments, "(b)", &willSleep);
  performOnMainThread([callback = static_cast<Registration*>(registration)->callback, willSleep] {
    callback(willSleep ? kIOMessageSystemWillSleep : kIOMessageSystemHasPoweredOn);
  });
}

void subscribe(const Registration& registration) {
  static Immortal<std::list<Registration>> registrations;
  const ThreadDefaultContext scope(g_main_context_default());
  g_dbus_connection_signal_subscribe(registration.bus.get(), "org.freedesktop.login1",
                                     "org.freedesktop.login1.Manager", "PrepareForSleep",
                                     "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                     prepareForSleep, &registrations->emplace_back(registration), nullptr);
}

}  // namespace

bool IORegisterForSystemPower(IOServiceInterestCallback callback) {
  const Registration registration{connectToSystemBus(), callback};
  if (!registration.bus) return false;
  performOnMainThread([registration] { subscribe(registration); });
  return true;
}

}  // namespace zv
