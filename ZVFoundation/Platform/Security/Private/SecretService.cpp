#include "ZVFoundation/Platform/Security/Private/SecretService.h"

// libsecret tells the path of a session only under this switch.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <tuple>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Objects/Private/ClosingCHandle.h"
#include "ZVFoundation/Platform/Scheduling/Private/CancellationHeldOff.h"
#include "ZVFoundation/Platform/Scheduling/Private/ThreadDefaultContext.h"

namespace zv::secrets {
namespace {

void freeItemList(GList* items) { g_list_free_full(items, g_object_unref); }

// The last unref of a connection, or of a proxy on it (a service, an item), may send to the bus or
// close a descriptor, under GIO's locks.
using Connection = ClosingCHandle<GDBusConnection, g_object_unref>;
using ItemList = ClosingCHandle<GList, freeItemList>;
using Table = CHandle<GHashTable, g_hash_table_unref>;
using Value = CHandle<SecretValue, secret_value_unref>;

/// A NUL would cut an attribute short, and so name somebody else's item.
bool areWellFormed(const Attributes& attributes) {
  return std::ranges::all_of(attributes, [](const auto& attribute) {
    return g_utf8_validate_len(attribute.second.data(), attribute.second.size(), nullptr);
  });
}

Table tableOf(const Attributes& attributes) {
  Table table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  for (const auto& [name, value] : attributes) {
    g_hash_table_insert(table.get(), g_strdup(name.c_str()), g_strdup(value.c_str()));
  }
  return table;
}

Attributes attributesOf(SecretItem* item) {
  const Table table(secret_item_get_attributes(item));
  Attributes attributes;
  GHashTableIter iterator;
  g_hash_table_iter_init(&iterator, table.get());
  for (gpointer name = nullptr, value = nullptr; g_hash_table_iter_next(&iterator, &name, &value);) {
    attributes.emplace(static_cast<const char*>(name), static_cast<const char*>(value));
  }
  return attributes;
}

/// Times are whole seconds; within one, the serial number that ends an item's path decides.
auto placeInHistory(SecretItem* item) {
  const std::string_view path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
  return std::tuple(secret_item_get_modified(item), path.size(), path);
}

std::vector<SecretItem*> unlockedItemsOldestFirst(const ItemList& list) {
  std::vector<SecretItem*> items;
  for (const GList* link = list.get(); link; link = link->next) {
    auto* item = static_cast<SecretItem*>(link->data);
    if (!secret_item_get_locked(item)) items.push_back(item);
  }
  std::ranges::sort(items, {}, placeInHistory);
  return items;
}

/// Whether nothing took the call: there is no session bus or it has gone, or nobody holds the
/// service's name on it and the bus could not start anybody for it in time. A service that answers,
/// if only to refuse or to say that it is locked, was reached, and so was one that took the call and
/// then gave no reply.
bool isUnreached(const GError* error) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED)) return true;
  if (!error || error->domain != G_DBUS_ERROR) return false;
  switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_TIMED_OUT:
      return true;
    default:
      return error->code >= G_DBUS_ERROR_SPAWN_EXEC_FAILED && error->code <= G_DBUS_ERROR_SPAWN_NO_MEMORY;
  }
}

/// Whether the line about an item whose earlier secret may stay is still to be written: once for
/// each item, and where the service cannot be reached, once in all, as every item would then be
/// named in turn for the one cause. Only so many items are remembered, so that a host that runs for
/// a year cannot gather them; then each is told anew.
bool isToBeTold(const Attributes& item, bool isReached) {
  constexpr std::size_t kMostRemembered = 1000;
  static std::atomic<bool> isUnreachedTold = false;
  if (!isReached) return !isUnreachedTold.exchange(true);
  static std::mutex mutex;
  static Immortal<std::set<Attributes>> told;
  const std::lock_guard lock(mutex);
  if (told->size() >= kMostRemembered) told->clear();
  return told->insert(item).second;
}

/// The process's turn on the session bus. Calls take turns, so the user sees one prompt at a time.
class BusTurn {
 public:
  BusTurn() : _lock(shared().mutex) {
    auto& connection = shared().connection;
    if (connection && !g_dbus_connection_is_closed(connection.get())) return;
    connection.reset();
    connection = connect();
  }

  /// Null when there is no session bus.
  GDBusConnection* connection() const { return shared().connection.get(); }

 private:
  struct Shared {
    std::mutex mutex;
    Connection connection;
  };

  static Connection connect() {
    Connection connection(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    // GIO hands a dead connection out again for as long as anybody holds it.
    if (!connection || g_dbus_connection_is_closed(connection.get())) return nullptr;
    // Left alone, GIO ends the process when the bus goes away.
    g_dbus_connection_set_exit_on_close(connection.get(), false);
    return connection;
  }

  static Shared& shared() {
    static Immortal<Shared> shared;
    return *shared;
  }

  std::lock_guard<std::mutex> _lock;
};

/// One encrypted session with the service. Each call has its own, so none is left with a session
/// that a restarted service has forgotten.
class Session {
 public:
  Session() {
    if (!_bus.connection()) return;
    _service.reset(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION,
                                            nullptr, freshError()));
  }

  // Closing the session writes to the bus, and the last turns of the context poll it.
  ~Session() {
    const CancellationHeldOff heldOff;
    if (_service) close();
    _service.reset();
    g_clear_error(&_error);
    while (g_main_context_iteration(_context.get(), false)) continue;
  }

  explicit operator bool() const { return _service != nullptr; }

  /// False when the last call, or the opening, found nobody to take it.
  bool isReached() const { return _bus.connection() && !isUnreached(_error); }

  OSStatus search(const Attributes& query, Load load, std::vector<Item>* items) {
    ItemList list = matches(query, SECRET_SEARCH_NONE);
    if (!_error && unlockedItemsOldestFirst(list).size() != g_list_length(list.get())) {
      // A locked item hides its attributes, so it is read anew once the user has been asked.
      matches(query, SECRET_SEARCH_UNLOCK);
      list = matches(query, SECRET_SEARCH_NONE);
    }
    if (_error) return failure();

    const auto unlocked = unlockedItemsOldestFirst(list);
    if (list && unlocked.empty()) return errSecAuthFailed;
    for (SecretItem* item : unlocked) {
      items->push_back({attributesOf(item), load == Load::withSecrets ? secretOf(item) : nullptr});
      if (_error) return failure();
    }
    return errSecSuccess;
  }

  OSStatus store(const Attributes& attributes, const std::string& label, std::string_view secret) {
    const Value value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    const bool isStored = secret_service_store_sync(_service.get(), nullptr, tableOf(attributes).get(),
                                                    SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(),
                                                    nullptr, freshError());
    return isStored ? errSecSuccess : failure();
  }

  OSStatus remove(const Attributes& query) {
    const ItemList list = matches(query, SECRET_SEARCH_NONE);
    for (const GList* link = list.get(); link && !_error; link = link->next) {
      secret_item_delete_sync(static_cast<SecretItem*>(link->data), nullptr, freshError());
    }
    return _error ? failure() : errSecSuccess;
  }

 private:
  ItemList matches(const Attributes& query, SecretSearchFlags flags) {
    return ItemList(secret_service_search_sync(_service.get(), nullptr, tableOf(query).get(),
                                               static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | flags),
                                               nullptr, freshError()));
  }

  Ref<NSData> secretOf(SecretItem* item) {
    if (!secret_item_load_secret_sync(item, nullptr, freshError())) return nullptr;
    const Value value(secret_item_get_secret(item));
    if (!value) return nullptr;
    gsize length = 0;
    const char* bytes = secret_value_get(value.get(), &length);
    return NSData::dataWithBytes(bytes, length);
  }

  /// libsecret never does this, and the service would keep the session until the process ends.
  void close() {
    g_dbus_connection_call(_bus.connection(), g_dbus_proxy_get_name(G_DBUS_PROXY(_service.get())),
                           secret_service_get_session_dbus_path(_service.get()),
                           "org.freedesktop.Secret.Session", "Close", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
  }

  GError** freshError() {
    g_clear_error(&_error);
    return &_error;
  }

  /// A prompt that the user dismisses fails without an error.
  OSStatus failure() const {
    const bool isLocked = !_error || g_error_matches(_error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED);
    return isLocked ? errSecAuthFailed : errSecNotAvailable;
  }

  BusTurn _bus;
  // The service's signals go to a context of ours: the host may never run the main one. Its last
  // unref closes the descriptor that wakes it.
  ClosingCHandle<GMainContext, g_main_context_unref> _context{g_main_context_new()};
  ThreadDefaultContext _scope{_context.get()};
  ClosingCHandle<SecretService, g_object_unref> _service;
  GError* _error = nullptr;
};

}  // namespace

OSStatus search(const Attributes& query, Load load, std::vector<Item>* items) {
  items->clear();
  if (!areWellFormed(query)) return errSecParam;
  Session session;
  return session ? session.search(query, load, items) : errSecNotAvailable;
}

OSStatus store(const Attributes& attributes, const std::string& label, std::string_view secret) {
  if (!areWellFormed(attributes)) return errSecParam;
  Session session;
  return session ? session.store(attributes, label, secret) : errSecNotAvailable;
}

OSStatus remove(const Attributes& query, const std::string& label) {
  // No attributes would match every secret that the user has.
  if (query.empty() || !areWellFormed(query)) return errSecParam;
  // The line is written after the bus turn, which a slow reader of the log would hold up.
  bool isReached = true;
  const OSStatus status = [&] {
    Session session;
    const OSStatus status = session ? session.remove(query) : errSecNotAvailable;
    isReached = session.isReached();
    return status;
  }();
  if (status != errSecSuccess && isToBeTold(query, isReached)) {
    NSLog(
        "The keychain may still hold the earlier password \"%s\", which could not be removed (%d); "
        "other processes may be given it",
        label, status);
  }
  return status;
}

}  // namespace zv::secrets
