#include <algorithm>
#include <optional>
#include <sstream>

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/Environment.h"
#include "Tests/Support/PrivateBus.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Security/SecKeychain.h"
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

// A host that stores passwords in a process of its own, and what it logs; see Programs/StorePasswords.
TEST(NSURLCredentialStorage, SaysOnceThatAnEarlierPasswordThatCannotBeRemovedStays) {
  const std::vector<std::string> eachItem = {
      "https://dav.example:443 Calendars (ann)", "https://dav.example:443 Contacts (ann)",
      "sftp://files.example:22 (ann)",           "files.example:22 ssh (ann)",
      "ftps://files.example:990 (ann)",          "files.example:990 ftps (ann)"};
  const struct {
    const char* outage;
    // Null where there is no session bus at all.
    void (test::PrivateKeyring::*begin)();
    // The items that the log names, a line each. Where nothing takes the call, one says it for all.
    std::vector<std::string> named;
  } cases[] = {{"no session bus", nullptr, {eachItem[0]}},
               {"stopped", &test::PrivateKeyring::stop, {eachItem[0]}},
               {"locked", &test::PrivateKeyring::lock, eachItem}};
  const Ref<NSURLProtectionSpace> spaces[] = {
      space(), make<NSURLProtectionSpace>("dav.example", 443, "https", "Contacts"),
      make<NSURLProtectionSpace>("files.example", 22, "sftp"),
      make<NSURLProtectionSpace>("files.example", 990, "ftps")};
  const std::pair<std::uint16_t, SecProtocolType> internetPasswords[] = {{22, kSecProtocolTypeSSH},
                                                                         {990, kSecProtocolTypeFTPS}};
  for (const auto& [outage, begin, named] : cases) {
    SCOPED_TRACE(outage);
    std::optional<test::PrivateKeyring> keyring;
    if (begin) {
      // What an earlier launch left in each item that the host stores to.
      keyring.emplace();
      for (const auto& each : spaces) {
        NSURLCredentialStorage().setCredential(ann("first-password", kPermanent), each);
      }
      for (const auto& [port, protocol] : internetPasswords) {
        ASSERT_EQ(SecKeychainAddInternetPassword("files.example", "ann", port, protocol,
                                                 kSecAuthenticationTypeDefault,
                                                 NSData::dataWithBytes("first-password")),
                  errSecSuccess);
      }
      ((*keyring).*begin)();
    }
    // It ends with 0 when its own storage gives it back each password that it stored.
    const test::CommandResult result = test::runCommand({test::testProgram("StorePasswords")});
    EXPECT_EQ(result.status, 0);

    std::vector<std::string> lines;
    std::istringstream log(result.errors);
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    EXPECT_EQ(lines.size(), named.size()) << result.errors;
    for (std::size_t i = 0; i < std::min(lines.size(), named.size()); ++i) {
      EXPECT_NE(lines[i].find("The keychain may still hold the earlier password \"" + named[i] +
                              "\", which could not be removed ("),
                std::string::npos)
          << lines[i];
    }
    EXPECT_EQ(result.errors.find("first-password"), std::string::npos);
    EXPECT_EQ(result.errors.find("second"), std::string::npos);
    if (!keyring) continue;

    // The next process is given the earlier passwords, and the log has said why.
    keyring->stop();
    keyring->start();
    for (const auto& each : spaces) {
      EXPECT_EQUAL_OBJECTS(NSURLCredentialStorage().credentialsForProtectionSpace(each),
                           only(ann("first-password", kPermanent)));
    }
  }
}

TEST(NSURLCredentialStorage, KeepsAPermanentCredentialForTheSessionWhereNoServiceRuns) {
  const test::CapturedLog log;
  NSURLCredentialStorage storage;
  storage.setCredential(ann("secret", kPermanent), space());

  const auto credentials = storage.credentialsForProtectionSpace(space());
  EXPECT_EQUAL_OBJECTS(credentials, only(ann("secret", kForSession)));
  EXPECT_EQ(NSURLCredentialStorage().credentialsForProtectionSpace(space()), nullptr);

  // A line before may say that an earlier password of ann's stays, and it names no password either.
  NSLog("%@", credentials);
  EXPECT_NE(log.entries().back().find("ann"), std::string::npos);
  EXPECT_FALSE(log.contains("secret"));
}

}  // namespace
}  // namespace zv
