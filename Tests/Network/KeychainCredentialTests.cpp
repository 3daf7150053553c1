/*
 * Tests how credentials move between a credential storage and the keychain, which here is a
 * private keyring made for each test. Storing goes through `setCredentialReally`, which also
 * writes some passwords to the keychain; looking up goes through `dig`, which asks the storage
 * first and the keychain after it. Counting the keyring's items shows what was written, and a
 * space with another realm shows what the keychain alone knows.
 */
#include "Tests/Support/PrivateBus.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Source/Network/NSURLCredentialStorage+ZVExtensions.h"

namespace zv {
namespace {

constexpr auto kPermanent = NSURLCredentialPersistencePermanent;

// The defaults match what `addInternetPassword` stores, so a test names only the part that
// differs.
Ref<NSURLProtectionSpace> space(const char* protocol, NSInteger port = 21,
                                const char* host = "files.example") {
  return make<NSURLProtectionSpace>(host, port, protocol);
}

// The default persistence is the one that credentials found in the keychain are expected to have.
Ref<NSURLCredential> credential(const char* user, const char* password,
                                NSURLCredentialPersistence persistence = NSURLCredentialPersistenceNone) {
  return NSURLCredential::credentialWithUser(user, password, persistence);
}

Ref<NSDictionary> only(const Ref<NSURLCredential>& credential) {
  return NSDictionary::dictionary({{credential->user(), credential}});
}

void addInternetPassword(SecProtocolType protocol, const char* account, const char* password) {
  // A fatal failure here leaves only this helper, and the test goes on.
  ASSERT_EQ(SecKeychainAddInternetPassword("files.example", account, 21, protocol,
                                           kSecAuthenticationTypeDefault, NSData::dataWithBytes(password)),
            errSecSuccess);
}

class KeychainCredentials : public ::testing::Test {
 protected:
  Ref<NSDictionary> dig(const Ref<NSURLProtectionSpace>& space) const {
    return credentialsForProtectionSpaceDiggingALittleDeeper(storage, space);
  }

  test::PrivateKeyring keyring;
  NSURLCredentialStorage storage;
};

TEST_F(KeychainCredentials, DiggingFindsTheLastPasswordOfTheServerProtocolAndPort) {
  addInternetPassword(kSecProtocolTypeFTP, "ann", "first");
  addInternetPassword(kSecProtocolTypeFTP, "bob", "last");
  addInternetPassword(kSecProtocolTypeFTPS, "zoë", "pässword");
  addInternetPassword(kSecProtocolTypeSSH, "dan", "not UTF-8 \xff");

  // Two passwords fit, ann's and bob's, and the one added last wins.
  EXPECT_EQUAL_OBJECTS(dig(space("ftp")), only(credential("bob", "last")));
  EXPECT_EQUAL_OBJECTS(dig(space("ftps")), only(credential("zoë", "pässword")));
  // The password is not UTF-8, so the user is still found but comes with a nil password.
  EXPECT_EQUAL_OBJECTS(dig(space("sftp")), only(credential("dan", nullptr)));
  // Another port, host or protocol, or none, is a search that finds nothing and gives an empty
  // dictionary. Without a host or a space there is no search, and the answer is nil.
  for (const auto& other : {space("ftp", 2121), space("ftp", 21, "example"), space("http"), space(nullptr)}) {
    EXPECT_EQUAL_OBJECTS(dig(other), NSDictionary::dictionary());
  }
  EXPECT_EQ(dig(space("ftp", 21, nullptr)), nullptr);
  EXPECT_EQ(dig(nullptr), nullptr);
}

TEST_F(KeychainCredentials, TheStoragesOwnCredentialsComeFirst) {
  addInternetPassword(kSecProtocolTypeFTP, "ann", "keychain");
  const auto own = credential("bob", "storage", NSURLCredentialPersistenceForSession);
  storage.setCredential(own, space("ftp"));

  EXPECT_EQUAL_OBJECTS(dig(space("ftp")), only(own));
}

TEST_F(KeychainCredentials, OnlyPermanentFTPSAndSFTPPasswordsAlsoGoIntoTheKeychain) {
  const struct {
    const char* protocol;
    NSURLCredentialPersistence persistence;
    std::size_t newItems;
  } cases[] = {{"ftps", NSURLCredentialPersistenceForSession, 0},
               {"ftp", kPermanent, 1},
               {"https", kPermanent, 1},
               {"ftps", kPermanent, 2},
               {"sftp", kPermanent, 2}};
  for (const auto& [protocol, persistence, newItems] : cases) {
    SCOPED_TRACE(protocol);
    // The keyring fills up from case to case, so only the difference counts.
    const auto before = keyring.itemCount();
    const auto stored = credential("ann", "secret", persistence);
    setCredentialReally(storage, stored, space(protocol));

    EXPECT_EQUAL_OBJECTS(storage.credentialsForProtectionSpace(space(protocol)), only(stored));
    EXPECT_EQ(keyring.itemCount() - before, newItems);
  }
}

TEST_F(KeychainCredentials, ANewPasswordReplacesTheOldOneButAMissingOneDoesNot) {
  // The list needs its type written out, because no common type can be deduced from texts and
  // `nullptr`.
  for (const char* password : std::initializer_list<const char*>{"old", "new", nullptr}) {
    setCredentialReally(storage, credential("ann", password, kPermanent), space("sftp", 22));
  }

  // The storage knows nothing of this realm, so the answer is the keychain's.
  EXPECT_EQUAL_OBJECTS(dig(make<NSURLProtectionSpace>("files.example", 22, "sftp", "realm")),
                       only(credential("ann", "new")));
  // One item of the storage and one of the keychain: the new password changed the old items and
  // added none.
  EXPECT_EQ(keyring.itemCount(), 2U);
}

TEST_F(KeychainCredentials, WhatUTF8CannotHoldExactlyStaysOutOfTheKeychain) {
  // Ends the text in a low surrogate without its high half, which UTF-16 strings can carry but
  // UTF-8 cannot encode.
  const auto lone = [](const char* text) { return make<NSString>(toUTF16(text) + char16_t{0xDFFF}); };
  const struct {
    Ref<NSString> user, password, host;
    // Whose permanent password an earlier launch left for the space, and whether the next one sees it.
    const char* earlierUser = nullptr;
    bool isEarlierKept = false;
  } cases[] = {{"ann", lone("pw"), "one.example"},
               {lone("ann"), "pw", "two.example"},
               {"ann", "pw", lone("three.example")},
               {"ann", lone("new"), "four.example", "ann", false},
               {"ann", lone("new"), "five.example", "bob", true},
               {lone("ann"), "new", "six.example", "ann\uFFFD", true}};
  for (const auto& [user, password, host, earlierUser, isEarlierKept] : cases) {
    SCOPED_TRACE(host->UTF8String());
    const auto space = make<NSURLProtectionSpace>(host, 22, "sftp");
    if (earlierUser) {
      // A storage of its own, gone before the next one is used, so only what was kept permanently
      // remains.
      NSURLCredentialStorage earlierLaunch;
      setCredentialReally(earlierLaunch, credential(earlierUser, "first-password", kPermanent), space);
    }
    setCredentialReally(storage, NSURLCredential::credentialWithUser(user, password, kPermanent), space);
    // The storage still has the credential, but for the session only.
    EXPECT_EQUAL_OBJECTS(
        storage.credentialsForProtectionSpace(space)->objectForKey(user),
        NSURLCredential::credentialWithUser(user, password, NSURLCredentialPersistenceForSession));
    if (!earlierUser) continue;

    // The storage knows nothing of this realm, so the answer is the keychain's.
    const auto elsewhere = make<NSURLProtectionSpace>(host, 22, "sftp", "realm");
    EXPECT_EQUAL_OBJECTS(
        credentialsForProtectionSpaceDiggingALittleDeeper(NSURLCredentialStorage(), elsewhere),
        isEarlierKept ? only(credential(earlierUser, "first-password")) : NSDictionary::dictionary());
  }
  // Two items each remain for five.example and six.example. Those for four.example are gone, and
  // the first three cases never wrote any.
  EXPECT_EQ(keyring.itemCount(), 4U);
}

TEST_F(KeychainCredentials, StoringSwallowsWhatTheStorageRaises) {
  const test::CapturedLog log;
  // A missing credential, a missing space and a missing user must each pass without an exception,
  // an item or a log entry.
  setCredentialReally(storage, nullptr, space("sftp"));
  setCredentialReally(storage, credential("ann", "secret", kPermanent), nullptr);
  setCredentialReally(storage, credential(nullptr, "secret", kPermanent), space("sftp"));

  EXPECT_EQ(keyring.itemCount(), 0U);
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(KeychainCredentials, TheMemberIsTheOneThatTheDefaultNamesOrElseAny) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  SecKeychainAddGenericPassword("iTools", "ann", NSData::dataWithBytes("hers"));
  SecKeychainAddGenericPassword("iTools", "bob", NSData::dataWithBytes("his"));
  SecKeychainAddGenericPassword("mail", "zoë", NSData::dataWithBytes("other"));

  defaults.setObject("ann", "iToolsMember");
  // Bob's item is newer, so this answer can only come from the name in the defaults.
  EXPECT_EQUAL_OBJECTS(credentialForMobileMe(), credential("ann", "hers"));

  // A name outside ASCII must not be answered with somebody else's password.
  defaults.setObject("zoë", "iToolsMember");
  Ref<NSError> error;
  // This user exists only under another service, so the search must fail rather than fall back to
  // ann or bob.
  EXPECT_EQ(credentialForMobileMe(&error), nullptr);
  EXPECT_EQ(error->code(), errSecItemNotFound);

  defaults.removeObjectForKey("iToolsMember");
  // With no name set any member will do, and the one added last is found.
  EXPECT_EQUAL_OBJECTS(credentialForDotMac(), credential("bob", "his"));
}

TEST_F(KeychainCredentials, WithoutTheServiceCallsFailWithItsStatus) {
  Ref<SecKeychainItem> item;
  SecKeychainAddGenericPassword("iTools", "ann", NSData::dataWithBytes("hers"));
  // The item is fetched while the service still runs, so that reading its credential afterwards is
  // what fails.
  ASSERT_EQ(SecKeychainFindGenericPassword("iTools", "ann", &item), errSecSuccess);
  keyring.stop();

  Ref<NSError> errors[2];
  EXPECT_EQ(credentialForKeychainItem(item, &errors[0]), nullptr);
  EXPECT_EQ(credentialForMobileMe(&errors[1]), nullptr);
  for (const auto& error : errors) {
    EXPECT_EQ(error->domain(), NSOSStatusErrorDomain);
    EXPECT_EQ(error->code(), errSecNotAvailable);
    EXPECT_EQ(error->userInfo()->count(), 0U);
  }
  // Nil and not an empty dictionary, which tells a failed search from one that found nothing.
  EXPECT_EQ(dig(space("ftp")), nullptr);
}

}  // namespace
}  // namespace zv
