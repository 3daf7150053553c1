#include "ZVFoundation/Platform/URLLoading/NSURLCredentialStorage.h"

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Security/Private/SecretService.h"

namespace zv {
namespace {

constexpr const char* kUserAttribute = "user";

/// Every attribute is always there: one that is left out of a search matches any value.
secrets::Attributes attributesOf(const NSURLProtectionSpace& space) {
  const auto text = [](const Ref<NSString>& value) { return value ? value->UTF8String() : std::string(); };
  return {{secrets::kSchemaAttribute, "ZVFoundation.URLCredential"},
          {"host", text(space.host())},
          {"port", std::to_string(space.port())},
          {"scheme", text(space.protocol())},
          {"realm", text(space.realm())},
          {"method", text(space.authenticationMethod())}};
}

Ref<NSMutableDictionary> permanentCredentials(const NSURLProtectionSpace& space) {
  auto credentials = NSMutableDictionary::dictionary();
  std::vector<secrets::Item> items;
  if (secrets::search(attributesOf(space), secrets::Load::withSecrets, &items) != errSecSuccess) {
    return credentials;
  }
  for (auto& [attributes, secret] : items) {
    const Ref<NSString> user = attributes[kUserAttribute];
    const auto password = secret ? NSString::stringWithBytes(secret->view(), NSUTF8StringEncoding) : nullptr;
    credentials->setObject(make<NSURLCredential>(user, password, NSURLCredentialPersistencePermanent), user);
  }
  return credentials;
}

bool storePermanently(const NSURLCredential& credential, const Ref<NSURLProtectionSpace>& space) {
  if (!credential.password()) return false;
  auto attributes = attributesOf(*space);
  attributes[kUserAttribute] = credential.user()->UTF8String();
  const auto label = NSString::stringWithFormat("%@ (%@)", space, credential.user());
  return secrets::store(attributes, label->UTF8String(), credential.password()->UTF8String()) ==
         errSecSuccess;
}

}  // namespace

NSURLCredentialStorage& NSURLCredentialStorage::sharedCredentialStorage() {
  static Immortal<NSURLCredentialStorage> storage;
  return *storage;
}

Ref<NSDictionary> NSURLCredentialStorage::credentialsForProtectionSpace(
    const Ref<NSURLProtectionSpace>& space) const {
  if (!space) return nullptr;
  const auto credentials = permanentCredentials(*space);

  const std::lock_guard lock(_mutex);
  if (const auto session = _sessionCredentials.find(space); session != _sessionCredentials.end()) {
    for (const auto& [user, credential] : session->second) credentials->setObject(credential, user);
  }
  return credentials->count() > 0 ? credentials->copy() : nullptr;
}

void NSURLCredentialStorage::setCredential(const Ref<NSURLCredential>& credential,
                                           const Ref<NSURLProtectionSpace>& space) {
  checkNotNil(credential, "credential");
  checkNotNil(credential->user(), "user");
  checkNotNil(space, "protection space");
  if (credential->persistence() == NSURLCredentialPersistenceNone) return;
  const bool isStored = credential->persistence() == NSURLCredentialPersistencePermanent &&
                        storePermanently(*credential, space);

  const std::lock_guard lock(_mutex);
  auto& session = _sessionCredentials[space];
  const auto& user = credential->user();
  if (isStored) {
    session.removeObjectForKey(user);
  } else {
    session.setObject(
        make<NSURLCredential>(user, credential->password(), NSURLCredentialPersistenceForSession), user);
  }
}

}  // namespace zv
