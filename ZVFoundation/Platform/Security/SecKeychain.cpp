/*
 * Turns keychain calls into attribute sets and hands them to the Secret Service. The attributes
 * are an item's identity: storing and removing use the full set, while searches leave some out to
 * match more. Searches load attributes only and wrap them in a SecKeychainItem, which later serves
 * as the query that reads the password. A name that cannot be filed exactly becomes an empty
 * optional on the way, and the entry points answer it with errSecParam.
 */
#include "ZVFoundation/Platform/Security/SecKeychain.h"

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Security/Private/InternetPasswords.h"
#include "ZVFoundation/Platform/Security/Private/SecretService.h"
#include "ZVFoundation/Platform/Values/Private/CText.h"

namespace zv {
namespace {

constexpr const char* kAccountAttribute = "account";

std::string textOfCode(OSType code) {
  // The highest byte comes first: 0x73736820 gives "ssh ", trailing space included.
  return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
          static_cast<char>(code)};
}

/// Each of these gives nothing for a name that the service cannot file exactly (see `exactCString`).
std::optional<secrets::Attributes> internetPasswordsOf(const Ref<NSString>& server, SecProtocolType protocol,
                                                       NSInteger port) {
  const auto name = server ? exactCString(*server) : std::nullopt;
  if (!name) return std::nullopt;
  // Account and authentication are left out, so as a query this matches every account at that
  // server, protocol and port.
  return secrets::Attributes{{secrets::kSchemaAttribute, "ZVFoundation.InternetPassword"},
                             {"server", *name},
                             {"protocol", textOfCode(protocol)},
                             {"port", std::to_string(port)}};
}

std::optional<secrets::Attributes> genericPasswordsOf(const Ref<NSString>& service) {
  const auto name = service ? exactCString(*service) : std::nullopt;
  if (!name) return std::nullopt;
  return secrets::Attributes{{secrets::kSchemaAttribute, "ZVFoundation.GenericPassword"}, {"service", *name}};
}

std::optional<secrets::Attributes> withAccount(std::optional<secrets::Attributes> attributes,
                                               const Ref<NSString>& account) {
  const auto name = account ? exactCString(*account) : std::nullopt;
  // A nil or inexact account empties the result just as a refused server or service does, so
  // callers need only one check.
  if (!attributes || !name) return std::nullopt;
  (*attributes)[kAccountAttribute] = *name;
  return attributes;
}

std::optional<secrets::Attributes> internetPasswordOf(const Ref<NSString>& server,
                                                      const Ref<NSString>& account, std::uint16_t port,
                                                      SecProtocolType protocol,
                                                      SecAuthenticationType authenticationType) {
  auto attributes = internetPasswordsOf(server, protocol, port);
  // The type is part of the identity: one account saved under two types makes two items, and
  // removal must name the type used in saving.
  if (attributes) (*attributes)["authentication"] = textOfCode(authenticationType);
  return withAccount(std::move(attributes), account);
}

/// What the user sees in a keyring manager.
std::string labelOf(const Ref<NSString>& place, const Ref<NSString>& account) {
  return NSString::stringWithFormat("%@ (%@)", place, account)->UTF8String();
}

/// Where an internet password is used, so that two that differ in port or protocol alone are told
/// apart: "files.example:22 ssh".
Ref<NSString> placeOf(const Ref<NSString>& server, std::uint16_t port, SecProtocolType protocol) {
  auto code = textOfCode(protocol);
  // Only the label loses characters: "ssh " becomes "ssh", while the filed attribute keeps all
  // four bytes.
  std::erase_if(code, [](char character) { return character <= ' ' || character > '~'; });
  return NSString::stringWithFormat("%@:%d %s", server, port, code);
}

OSStatus addPassword(const std::optional<secrets::Attributes>& item, const Ref<NSString>& place,
                     const Ref<NSString>& account, const Ref<NSData>& password) {
  if (!item || !password) return errSecParam;
  return secrets::store(*item, labelOf(place, account), password->view());
}

// Relies on `search` listing the item written longest ago first, so the last one is the newest.
// `newest` is written only on success.
OSStatus findNewest(const secrets::Attributes& query, secrets::Load load, secrets::Item* newest) {
  std::vector<secrets::Item> items;
  if (const OSStatus status = secrets::search(query, load, &items); status != errSecSuccess) return status;
  if (items.empty()) return errSecItemNotFound;
  *newest = std::move(items.back());
  return errSecSuccess;
}

}  // namespace

OSStatus SecKeychainAddInternetPassword(const Ref<NSString>& server, const Ref<NSString>& account,
                                        std::uint16_t port, SecProtocolType protocol,
                                        SecAuthenticationType authenticationType,
                                        const Ref<NSData>& password) {
  return addPassword(internetPasswordOf(server, account, port, protocol, authenticationType),
                     placeOf(server, port, protocol), account, password);
}

OSStatus SecKeychainAddGenericPassword(const Ref<NSString>& service, const Ref<NSString>& account,
                                       const Ref<NSData>& password) {
  return addPassword(withAccount(genericPasswordsOf(service), account), service, account, password);
}

OSStatus removeInternetPassword(const Ref<NSString>& server, const Ref<NSString>& account, std::uint16_t port,
                                SecProtocolType protocol, SecAuthenticationType authenticationType) {
  const auto item = internetPasswordOf(server, account, port, protocol, authenticationType);
  // `remove` deletes every match, so the query has to be the full set; without the account it
  // would take other accounts' passwords along.
  return item ? secrets::remove(*item, labelOf(placeOf(server, port, protocol), account)) : errSecParam;
}

OSStatus SecKeychainFindGenericPassword(const Ref<NSString>& service, const Ref<NSString>& account,
                                        Ref<SecKeychainItem>* item) {
  auto query = genericPasswordsOf(service);
  // A nil account gives an empty string here, which passes the check and stays out of the query.
  // An inexact name gives nullopt, and so errSecParam instead of a search across all accounts.
  const auto accountName = account ? exactCString(*account) : std::string();
  if (!query || !accountName) return errSecParam;
  if (account) (*query)[kAccountAttribute] = *accountName;

  secrets::Item found;
  const OSStatus status = findNewest(*query, secrets::Load::attributesOnly, &found);
  if (status == errSecSuccess) setIfWanted(item, make<SecKeychainItem>(std::move(found.attributes)));
  return status;
}

OSStatus SecKeychainSearchCreateFromAttributes(const Ref<NSString>& server, SecProtocolType protocol,
                                               NSInteger port, SecKeychainSearch* search) {
  const auto query = internetPasswordsOf(server, protocol, port);
  if (!query || !search) return errSecParam;
  std::vector<secrets::Item> items;
  const OSStatus status = secrets::search(*query, secrets::Load::attributesOnly, &items);
  // Cleared even when the search failed, so a reused `search` keeps nothing from an earlier call.
  // The errSecParam return above leaves it untouched.
  search->clear();
  for (auto& item : items) search->push_back(make<SecKeychainItem>(std::move(item.attributes)));
  return status;
}

OSStatus SecKeychainSearchCopyNext(SecKeychainSearch& search, Ref<SecKeychainItem>* item) {
  if (search.empty()) return errSecItemNotFound;
  setIfWanted(item, std::move(search.front()));
  // The item leaves the queue whether or not the caller takes it, so each call moves on by one.
  search.pop_front();
  return errSecSuccess;
}

OSStatus SecKeychainItemCopyAttributesAndData(const Ref<SecKeychainItem>& item, Ref<NSData>* account,
                                              Ref<NSData>* data) {
  // No attributes would match every secret that the user has.
  if (!item || item->attributes().empty()) return errSecParam;
  secrets::Item found;
  // The secret is fetched only now, with the item's attributes as the query. Should several items
  // carry them all, the newest is read.
  const OSStatus status = findNewest(item->attributes(), secrets::Load::withSecrets, &found);
  if (status != errSecSuccess) return status;
  // Without an account attribute, `[]` adds an empty value to this local copy, and the caller gets
  // empty data.
  setIfWanted(account, NSData::dataWithBytes(found.attributes[kAccountAttribute]));
  setIfWanted(data, found.secret);
  return errSecSuccess;
}

}  // namespace zv
