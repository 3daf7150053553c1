#include "ZVFoundation/Platform/URLLoading/NSURLCredentialStorage.h"

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Security/Private/SecretService.h"
#include "ZVFoundation/Platform/Values/Private/CText.h"

namespace zv {
namespace {

constexpr const char* kUserAttribute = "user";

/// Every attribute is always there: one that is left out of a search matches any value. Nothing
/// when the service cannot file a text exactly, as it would then stand for another space.
std::optional<secrets::Attributes> attributesOf(const NSURLProtectionSpace& space) {
  secrets::Attributes attributes{{secrets::kSchemaAttribute, "ZVFoundation.URLCredential"},
                                 {"port", std::to_string(space.port())}};
  const std::pair<const char*, Ref<NSString>> texts[] = {{"host", space.host()},
                                                         {"scheme", space.protocol()},
                                                         {"realm", space.realm()},
                                                         {"method", space.authenticationMethod()}};
  for (const auto& [name, value] : texts) {
    const auto text = value ? exactCString(*value) : std::string();
    if (!text) return std::nullopt;
    attributes[name] = *text;
  }
  return attributes;
}

Ref<NSMutableDictionary> permanentCredentials(const NSURLProtectionSpace& space) {
  auto credentials = NSMutableDictionary::dictionary();
  const auto query = attributesOf(space);
  std::vector<secrets::Item> items;
  if (!query || secrets::search(*query, secrets::Load::withSecrets, &items) != errSecSuccess) {
    return credentials;
  }
  for (auto& [attributes, secret] : items) {
    const Ref<NSString> user = attributes[kUserAttribute];
    const auto password = secret ? NSString::stringWithBytes(secret->view(), NSUTF8StringEncoding) : nullptr;
    credentials->setObject(make<NSURLCredential>(user, password, NSURLCredentialPersistencePermanent), user);
  }
  return credentials;
}

/// What the user sees in a keyring manager, and what the log names the item by: spaces that differ
/// in realm alone are told apart.
Ref<NSString> labelOf(const NSURLProtectionSpace& space, const Ref<NSString>& user) {
  const auto& realm = space.realm();
  if (!realm || realm->length() == 0) return NSString::stringWithFormat("%@ (%@)", space.description(), user);
  return NSString::stringWithFormat("%@ %@ (%@)", space.description(), realm, user);
}

/// False when the service does not hold the credential now. It then holds no earlier password of the
/// user for the space either, where it can: a process that comes after must not be given the password
/// that the user replaced. A credential without a password, like one whose user or space UTF-8 cannot
/// hold exactly (no item can name them), leaves the keychain as it is.
bool storePermanently(const NSURLCredential& credential, const Ref<NSURLProtectionSpace>& space) {
  auto attributes = attributesOf(*space);
  const auto user = exactCString(*credential.user());
  if (!attributes || !user || !credential.password()) return false;
  (*attributes)[kUserAttribute] = *user;

  const auto label = labelOf(*space, credential.user());
  // UTF-8 has no form for a lone surrogate, and the service would hold another password.
  const auto password = credential.password()->cStringUsingEncoding(NSUTF8StringEncoding);
  if (password && secrets::store(*attributes, label->UTF8String(), *password) == errSecSuccess) return true;
  secrets::remove(*attributes, label->UTF8String());
  return false;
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
