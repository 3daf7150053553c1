// Stores ann's new permanent passwords as a host does, in a process of its own, so that what the
// library logs once in a process is logged afresh: twice for a calendar space, once for a space that
// differs from it only in realm, with a password that UTF-8 cannot hold, and once each for an sftp
// and an ftps server, which also go into the keychain as internet passwords. All the passwords begin
// with "second".
// Ends with 1 when this process is not given each of them back for its session.
// Usage: StorePasswords

#include "ZVFoundation/ZVFoundation.h"

using namespace zv;

int main() {
  const Ref<NSString> loneSurrogate = make<NSString>(u"second\xD83D");
  const std::pair<Ref<NSURLProtectionSpace>, Ref<NSString>> stores[] = {
      {make<NSURLProtectionSpace>("dav.example", 443, "https", "Calendars"), "second"},
      {make<NSURLProtectionSpace>("dav.example", 443, "https", "Calendars"), "second"},
      {make<NSURLProtectionSpace>("dav.example", 443, "https", "Contacts"), loneSurrogate},
      {make<NSURLProtectionSpace>("files.example", 22, "sftp"), "second"},
      {make<NSURLProtectionSpace>("files.example", 990, "ftps"), "second"},
  };
  NSURLCredentialStorage storage;
  for (const auto& [space, password] : stores) {
    const auto credential =
        NSURLCredential::credentialWithUser("ann", password, NSURLCredentialPersistencePermanent);
    if (space->protocol() == "sftp" || space->protocol() == "ftps") {
      setCredentialReally(storage, credential, space);
    } else {
      storage.setCredential(credential, space);
    }
  }
  for (const auto& [space, password] : stores) {
    const auto given = storage.credentialsForProtectionSpace(space);
    const auto stored =
        NSURLCredential::credentialWithUser("ann", password, NSURLCredentialPersistenceForSession);
    if (!equalObjects(given, NSDictionary::dictionary({{"ann", stored}}))) return 1;
  }
  return 0;
}
