#include <optional>

#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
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

void addToKeychain(const NSURLCredential& credential, const NSURLProtectionSpace& space) {
  const auto protocol = keychainProtocol(space);
  if (protocol != kSecProtocolTypeFTPS && protocol != kSecProtocolTypeSSH) return;
  if (credential.persistence() != NSURLCredentialPersistencePermanent || !credential.password()) return;
  SecKeychainAddInternetPassword(space.host(), credential.user(), static_cast<std::uint16_t>(space.port()),
                                 *protocol, kSecAuthenticationTypeDefault,
                                 credential.password()->dataUsingEncoding(NSUTF8StringEncoding));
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
