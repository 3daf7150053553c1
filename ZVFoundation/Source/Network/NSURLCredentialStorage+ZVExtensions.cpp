#include <optional>

#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Security/Private/InternetPasswords.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"
#include "ZVFoundation/Source/Network/NSURLCredentialStorage+ZVExtensions.h"

namespace zv {
namespace {

constexpr const char* kMemberService = "iTools";
constexpr const char* kMemberNameKey = "iToolsMember";

Ref<NSError> keychainError(OSStatus status) {
  return NSError::errorWithDomain(NSOSStatusErrorDomain, status);
}

Ref<NSString> memberName() {
  auto name = NSUserDefaults::standardUserDefaults().stringForKey(kMemberNameKey);
  return name == "" ? nullptr : name;
}

std::optional<SecProtocolType> keychainProtocol(const NSURLProtectionSpace& space) {
  if (space.protocol() == "ftp") return kSecProtocolTypeFTP;
  if (space.protocol() == "ftps") return kSecProtocolTypeFTPS;
  if (space.protocol() == "sftp") return kSecProtocolTypeSSH;
  return std::nullopt;
}

Ref<SecKeychainItem> lastItemOf(SecKeychainSearch& search) {
  Ref<SecKeychainItem> item;
  while (SecKeychainSearchCopyNext(search, &item) == errSecSuccess) continue;
  return item;
}

/// Where the new password cannot be written, the user's earlier one goes, as the storage keeps the
/// new one for the session only: a process that comes after must not be given the one that it
/// replaced. A credential without a password leaves the keychain as it is.
void addToKeychain(const NSURLCredential& credential, const NSURLProtectionSpace& space) {
  const auto protocol = keychainProtocol(space);
  if (protocol != kSecProtocolTypeFTPS && protocol != kSecProtocolTypeSSH) return;
  if (credential.persistence() != NSURLCredentialPersistencePermanent || !credential.password()) return;
  const auto port = static_cast<std::uint16_t>(space.port());
  // Nil where UTF-8 cannot hold the password exactly.
  const auto password = credential.password()->dataUsingEncoding(NSUTF8StringEncoding);
  if (SecKeychainAddInternetPassword(space.host(), credential.user(), port, *protocol,
                                     kSecAuthenticationTypeDefault, password) == errSecSuccess) {
    return;
  }
  removeInternetPassword(space.host(), credential.user(), port, *protocol, kSecAuthenticationTypeDefault);
}

}  // namespace

Ref<NSURLCredential> credentialForKeychainItem(const Ref<SecKeychainItem>& item, Ref<NSError>* error) {
  Ref<NSData> account;
  Ref<NSData> password;
  const OSStatus status = SecKeychainItemCopyAttributesAndData(item, &account, &password);
  if (status != errSecSuccess) return failWith(error, keychainError(status));
  return NSURLCredential::credentialWithUser(stringWithData(account, NSUTF8StringEncoding),
                                             stringWithData(password, NSUTF8StringEncoding),
                                             NSURLCredentialPersistenceNone);
}

Ref<NSURLCredential> credentialForMobileMe(Ref<NSError>* error) {
  Ref<SecKeychainItem> item;
  const OSStatus status = SecKeychainFindGenericPassword(kMemberService, memberName(), &item);
  if (status != errSecSuccess) return failWith(error, keychainError(status));
  return credentialForKeychainItem(item, error);
}

Ref<NSURLCredential> credentialForDotMac() { return credentialForMobileMe(); }

Ref<NSDictionary> credentialsForProtectionSpaceDiggingALittleDeeper(const NSURLCredentialStorage& self,
                                                                    const Ref<NSURLProtectionSpace>& space) {
  if (auto credentials = self.credentialsForProtectionSpace(space)) return credentials;
  if (!space || !space->host()) return nullptr;
  const auto protocol = keychainProtocol(*space);
  if (!protocol) return NSDictionary::dictionary();

  SecKeychainSearch search;
  if (SecKeychainSearchCreateFromAttributes(space->host(), *protocol, space->port(), &search) !=
      errSecSuccess) {
    return nullptr;
  }
  const auto credential = credentialForKeychainItem(lastItemOf(search));
  if (!credential || !credential->user()) return NSDictionary::dictionary();
  return NSDictionary::dictionary({{credential->user(), credential}});
}

void setCredentialReally(NSURLCredentialStorage& self, const Ref<NSURLCredential>& credential,
                         const Ref<NSURLProtectionSpace>& space) {
  try {
    self.setCredential(credential, space);
  } catch (const NSException&) {  // NOLINT(bugprone-empty-catch): callers rely on hearing nothing.
  }
  if (credential && space) addToKeychain(*credential, *space);
}

}  // namespace zv
