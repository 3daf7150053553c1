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
  const auto at = [](const char* host, const Ref<NSString>& realm = "Calendars") {
    return make<NSURLProtectionSpace>(host, 443, "https", realm);
  };
  const struct {
    Ref<NSString> user, password;
    Ref<NSURLProtectionSpace> space;
    // Whose permanent password an earlier launch left for the space, and whether the next one sees it.
    const char* earlierUser = nullptr;
    bool isEarlierKept = false;
  } cases[] = {
      {"ann", lone("pw"), at("one.example")},
      {lone("ann"), "pw", at("two.example")},
      {"ann", "pw", at("three.example", lone("Calendars"))},
      {"ann", "pw", make<NSURLProtectionSpace>(lone("four.example"), 443, "https", "Calendars")},
      {"ann", lone("new"), at("five.example"), "ann", false},
      {"ann", lone("new"), at("six.example"), "bob", true},
      {lone("ann"), "new", at("seven.example"), "ann\uFFFD", true},
  };
  for (const auto& [user, password, where, earlierUser, isEarlierKept] : cases) {
    SCOPED_TRACE(where->description()->UTF8String());
    const auto earlier = earlierUser
                             ? NSURLCredential::credentialWithUser(earlierUser, "first-password", kPermanent)
                             : nullptr;
    if (earlier) NSURLCredentialStorage().setCredential(earlier, where);

    storage.setCredential(NSURLCredential::credentialWithUser(user, password, kPermanent), where);
    EXPECT_EQUAL_OBJECTS(storage.credentialsForProtectionSpace(where)->objectForKey(user),
                         NSURLCredential::credentialWithUser(user, password, kForSession));
    EXPECT_EQUAL_OBJECTS(NSURLCredentialStorage().credentialsForProtectionSpace(where),
                         isEarlierKept ? only(earlier) : nullptr);
  }
  EXPECT_EQ(keyring.itemCount(), 2U);
}

TEST(NSURLCredentialStorage, SaysOnceThatAnEarlierPasswordThatCannotBeRemovedStays) {
  const struct {
    const char* outage;
    void (test::PrivateKeyring::*begin)();
    Ref<NSString> password;
  } cases[] = {{"stopped", &test::PrivateKeyring::stop, "second"},
               {"locked", &test::PrivateKeyring::lock, make<NSString>(u"second\xD83D")}};
  for (const auto& [outage, begin, password] : cases) {
    SCOPED_TRACE(outage);
    test::PrivateKeyring keyring;
    NSURLCredentialStorage().setCredential(ann("first-password", kPermanent), space());
    NSURLCredentialStorage storage;
    (keyring.*begin)();
    const test::CapturedLog log;
    storage.setCredential(NSURLCredential::credentialWithUser("ann", password, kPermanent), space());
    keyring.stop();
    keyring.start();

    // This process never sees the earlier password again; the next one does, and the log says why.
    EXPECT_EQUAL_OBJECTS(storage.credentialsForProtectionSpace(space()),
                         only(NSURLCredential::credentialWithUser("ann", password, kForSession)));
    EXPECT_EQUAL_OBJECTS(NSURLCredentialStorage().credentialsForProtectionSpace(space()),
                         only(ann("first-password", kPermanent)));
    ASSERT_EQ(log.entries().size(), 1U);
    EXPECT_TRUE(log.contains("https://dav.example:443 (ann)"));
    EXPECT_FALSE(log.contains("first-password"));
    EXPECT_FALSE(log.contains("second"));
  }
}

TEST(NSURLCredentialStorage, KeepsAPermanentCredentialForTheSessionWhereNoServiceRuns) {
  const test::CapturedLog log;
  NSURLCredentialStorage storage;
  storage.setCredential(ann("secret", kPermanent), space());

  const auto credentials = storage.credentialsForProtectionSpace(space());
  EXPECT_EQUAL_OBJECTS(credentials, only(ann("secret", kForSession)));
  EXPECT_EQ(NSURLCredentialStorage().credentialsForProtectionSpace(space()), nullptr);

  // The line before says that an earlier password of ann's may stay, and names no password either.
  NSLog("%@", credentials);
  EXPECT_NE(log.entries().back().find("ann"), std::string::npos);
  EXPECT_FALSE(log.contains("secret"));
}

}  // namespace
}  // namespace zv
