#include "Tests/Support/PrivateBus.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/URLLoading/NSURLCredentialStorage.h"

namespace zv {
namespace {

constexpr auto kForSession = NSURLCredentialPersistenceForSession;
constexpr auto kPermanent = NSURLCredentialPersistencePermanent;

Ref<NSURLProtectionSpace> space() {
  return make<NSURLProtectionSpace>("dav.example", 443, "https", "Calendars");
}

Ref<NSURLCredential> ann(const char* password, NSURLCredentialPersistence persistence) {
  return NSURLCredential::credentialWithUser("ann", password, persistence);
}

Ref<NSDictionary> only(const Ref<NSURLCredential>& credential) {
  return NSDictionary::dictionary({{credential->user(), credential}});
}

TEST(NSURLCredentialStorage, KeepsACredentialAsLongAsItsPersistenceSays) {
  test::PrivateKeyring keyring;
  NSURLCredentialStorage storage;
  const NSURLCredentialStorage nextLaunch;

  storage.setCredential(ann("once", NSURLCredentialPersistenceNone), space());
  EXPECT_EQ(storage.credentialsForProtectionSpace(space()), nullptr);

  storage.setCredential(ann("old", kPermanent), space());
  storage.setCredential(ann("today", kForSession), space());
  EXPECT_EQUAL_OBJECTS(storage.credentialsForProtectionSpace(space()), only(ann("today", kForSession)));
  EXPECT_EQUAL_OBJECTS(nextLaunch.credentialsForProtectionSpace(space()), only(ann("old", kPermanent)));

  storage.setCredential(ann("nëw", kPermanent), space());
  EXPECT_EQUAL_OBJECTS(storage.credentialsForProtectionSpace(space()), only(ann("nëw", kPermanent)));
  EXPECT_EQ(keyring.itemCount(), 1U);

  storage.setCredential(NSURLCredential::credentialWithUser("bob", "his", kPermanent), space());
  EXPECT_EQ(nextLaunch.credentialsForProtectionSpace(space())->count(), 2U);
}

TEST(NSURLCredentialStorage, GivesACredentialToNoOtherSpace) {
  test::PrivateKeyring keyring;
  NSURLCredentialStorage storage;
  storage.setCredential(ann("secret", kPermanent), space());
  storage.setCredential(ann("secret", kForSession), space());

  const Ref<NSURLProtectionSpace> others[] = {
      make<NSURLProtectionSpace>("other.example", 443, "https", "Calendars"),
      make<NSURLProtectionSpace>(nullptr, 443, "https", "Calendars"),
      make<NSURLProtectionSpace>("dav.example", 8443, "https", "Calendars"),
      make<NSURLProtectionSpace>("dav.example", 443, "http", "Calendars"),
      make<NSURLProtectionSpace>("dav.example", 443, "https"),
      make<NSURLProtectionSpace>("dav.example", 443, "https", "Calendars", "Digest"),
  };
  for (const auto& other : others) EXPECT_EQ(storage.credentialsForProtectionSpace(other), nullptr);
}

TEST(NSURLCredentialStorage, KeepsForTheSessionAPermanentCredentialThatUTF8CannotHold) {
  test::PrivateKeyring keyring;
  NSURLCredentialStorage storage;
  const auto lone = [](const char* text) { return make<NSString>(toUTF16(text) + char16_t{0xD800}); };
  const struct {
    Ref<NSString> user, password;
    Ref<NSURLProtectionSpace> space;
  } cases[] = {
      {"ann", lone("pw"), make<NSURLProtectionSpace>("one.example", 443, "https", "Calendars")},
      {lone("ann"), "pw", make<NSURLProtectionSpace>("two.example", 443, "https", "Calendars")},
      {"ann", "pw", make<NSURLProtectionSpace>("three.example", 443, "https", lone("Calendars"))},
      {"ann", "pw", make<NSURLProtectionSpace>(lone("four.example"), 443, "https", "Calendars")},
  };
  for (const auto& [user, password, where] : cases) {
    SCOPED_TRACE(where->description()->UTF8String());
    storage.setCredential(NSURLCredential::credentialWithUser(user, password, kPermanent), where);
    EXPECT_EQUAL_OBJECTS(storage.credentialsForProtectionSpace(where),
                         only(NSURLCredential::credentialWithUser(user, password, kForSession)));
  }
  EXPECT_EQ(keyring.itemCount(), 0U);
}

TEST(NSURLCredentialStorage, KeepsAPermanentCredentialForTheSessionWhereNoServiceRuns) {
  const test::CapturedLog log;
  NSURLCredentialStorage storage;
  storage.setCredential(ann("secret", kPermanent), space());

  const auto credentials = storage.credentialsForProtectionSpace(space());
  EXPECT_EQUAL_OBJECTS(credentials, only(ann("secret", kForSession)));
  EXPECT_EQ(NSURLCredentialStorage().credentialsForProtectionSpace(space()), nullptr);

  NSLog("%@", credentials);
  EXPECT_TRUE(log.contains("ann"));
  EXPECT_FALSE(log.contains("secret"));
}

}  // namespace
}  // namespace zv
