#include "ZVFoundation/Platform/Security/SecKeychain.h"

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Security/Private/SecretService.h"

namespace zv {
namespace {

constexpr const char* kAccountAttribute = "account";

std::string textOfCode(OSType code) {
  return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
          static_cast<char>(code)};
}

secrets::Attributes internetPasswordsOf(const Ref<NSString>& server, SecProtocolType protocol,
                                        NSInteger port) {
  return {{secrets::kSchemaAttribute, "ZVFoundation.InternetPassword"},
          {"server", server->UTF8String()},
          {"protocol", textOfCode(protocol)},
          {"port", std::to_string(port)}};
}

secrets::Attributes genericPasswordsOf(const Ref<NSString>& service) {
  return {{secrets::kSchemaAttribute, "ZVFoundation.GenericPassword"}, {"service", service->UTF8String()}};
}

OSStatus addPassword(secrets::Attributes attributes, const Ref<NSString>& place, const Ref<NSString>& account,
                     const Ref<NSData>& password) {
  if (!account || !password) return errSecParam;
  attributes[kAccountAttribute] = account->UTF8String();
  const auto label = NSString::stringWithFormat("%@ (%@)", place, account);
  return secrets::store(attributes, label->UTF8String(), password->view());
}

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
  if (!server) return errSecParam;
  auto attributes = internetPasswordsOf(server, protocol, port);
  attributes["authentication"] = textOfCode(authenticationType);
  return addPassword(std::move(attributes), server, account, password);
}

OSStatus SecKeychainAddGenericPassword(const Ref<NSString>& service, const Ref<NSString>& account,
                                       const Ref<NSData>& password) {
  if (!service) return errSecParam;
  return addPassword(genericPasswordsOf(service), service, account, password);
}

OSStatus SecKeychainFindGenericPassword(const Ref<NSString>& service, const Ref<NSString>& account,
                                        Ref<SecKeychainItem>* item) {
  if (!service) return errSecParam;
  auto query = genericPasswordsOf(service);
  if (account) query[kAccountAttribute] = account->UTF8String();

  secrets::Item found;
  const OSStatus status = findNewest(query, secrets::Load::attributesOnly, &found);
  if (status == errSecSuccess) setIfWanted(item, make<SecKeychainItem>(std::move(found.attributes)));
  return status;
}

OSStatus SecKeychainSearchCreateFromAttributes(const Ref<NSString>& server, SecProtocolType protocol,
                                               NSInteger port, SecKeychainSearch* search) {
  if (!server || !search) return errSecParam;
  std::vector<secrets::Item> items;
  const OSStatus status =
      secrets::search(internetPasswordsOf(server, protocol, port), secrets::Load::attributesOnly, &items);
  search->clear();
  for (auto& item : items) search->push_back(make<SecKeychainItem>(std::move(item.attributes)));
  return status;
}

OSStatus SecKeychainSearchCopyNext(SecKeychainSearch& search, Ref<SecKeychainItem>* item) {
  if (search.empty()) return errSecItemNotFound;
  setIfWanted(item, std::move(search.front()));
  search.pop_front();
  return errSecSuccess;
}

OSStatus SecKeychainItemCopyAttributesAndData(const Ref<SecKeychainItem>& item, Ref<NSData>* account,
                                              Ref<NSData>* data) {
  // No attributes would match every secret that the user has.
  if (!item || item->attributes().empty()) return errSecParam;
  secrets::Item found;
  const OSStatus status = findNewest(item->attributes(), secrets::Load::withSecrets, &found);
  if (status != errSecSuccess) return status;
  setIfWanted(account, NSData::dataWithBytes(found.attributes[kAccountAttribute]));
  setIfWanted(data, found.secret);
  return errSecSuccess;
}

}  // namespace zv
