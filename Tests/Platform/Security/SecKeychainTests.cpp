/*
 * Drives the keychain functions against a private keyring service, so that real storage, locking
 * and loss of the service are covered. Two helpers fix the service name to "calendars" and turn a
 * lookup into one string, either the password or the status as a number, which lets a test compare
 * both outcomes alike. A PrivateKeyring has to be alive for a call to succeed.
 */
#include <thread>

#include "Tests/Support/PrivateBus.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Security/SecKeychain.h"

namespace zv {
namespace {

OSStatus add(const Ref<NSString>& account, std::string_view password) {
  return SecKeychainAddGenericPassword("calendars", account, NSData::dataWithBytes(password));
}

/// The password, or the status that stood in the way.
std::string passwordOf(const Ref<NSString>& account) {
  Ref<SecKeychainItem> item;
  Ref<NSData> password;
  OSStatus status = SecKeychainFindGenericPassword("calendars", account, &item);
  // Reached only with an item in hand; otherwise the status of the search is kept as the result.
  if (status == errSecSuccess) status = SecKeychainItemCopyAttributesAndData(item, nullptr, &password);
  return status == errSecSuccess ? std::string(password->view()) : std::to_string(status);
}

TEST(SecKeychain, KeepsAnyBytesAcrossARestartOfTheService) {
  test::PrivateKeyring keyring;
  // The lengths 5, 0, 3 and 70000 differ, so each can serve as the account name. The explicit
  // length 3 keeps the NUL inside the third password.
  const std::string passwords[] = {"plain", "", std::string("a\0\xff", 3), std::string(70'000, 'x')};
  for (const auto& password : passwords) {
    ASSERT_EQ(add(std::to_string(password.size()), password), errSecSuccess);
  }

  keyring.stop();
  EXPECT_EQ(passwordOf("5"), std::to_string(errSecNotAvailable));
  // This write must fail outright: after the restart, account 5 is expected to hold "plain" still.
  EXPECT_EQ(add("5", "lost"), errSecNotAvailable);

  keyring.start();
  for (const auto& password : passwords) EXPECT_EQ(passwordOf(std::to_string(password.size())), password);
}

TEST(SecKeychain, SharesItsItemsWithTheDesktop) {
  test::PrivateKeyring keyring;
  ASSERT_EQ(add("zoë", "first"), errSecSuccess);
  Ref<SecKeychainItem> item;
  ASSERT_EQ(SecKeychainFindGenericPassword("calendars", "zoë", &item), errSecSuccess);

  EXPECT_EQ(test::runCommand({"secret-tool", "lookup", "service", "calendars", "account", "zoë"}).output,
            "first");
  ASSERT_EQ(test::runCommand({"secret-tool", "clear", "service", "calendars"}).status, 0);
  // The item was found before it was cleared from outside, so a handle in hand must not hide that
  // its item has gone.
  EXPECT_EQ(SecKeychainItemCopyAttributesAndData(item, nullptr, nullptr), errSecItemNotFound);

  // Another program's item is none of ours, however it is filed.
  ASSERT_EQ(test::runCommand({"secret-tool", "store", "--label=x", "service", "calendars"}, "theirs").status,
            0);
  EXPECT_EQ(passwordOf(nullptr), std::to_string(errSecItemNotFound));
}

TEST(SecKeychain, TellsALockedKeyringFromAMissingItem) {
  test::PrivateKeyring keyring;
  ASSERT_EQ(add("ann", "secret"), errSecSuccess);
  keyring.lock();

  EXPECT_EQ(passwordOf("ann"), std::to_string(errSecAuthFailed));
  // bob has no item yet, so it is the lock and not a duplicate that stands in the way.
  EXPECT_EQ(add("bob", "secret"), errSecAuthFailed);
}

TEST(SecKeychain, RefusesANameThatANULOrALoneSurrogateWouldTurnIntoAnother) {
  test::PrivateKeyring keyring;
  ASSERT_EQ(add("ann", "secret"), errSecSuccess);
  ASSERT_EQ(add("ann\uFFFD", "hers"), errSecSuccess);
  const auto withLoneSurrogate = [](const char* text) {
    return make<NSString>(toUTF16(text) + char16_t{0xD800});
  };
  // Cut at its NUL, the first name would read as ann; with its lone surrogate replaced by U+FFFD,
  // the second would read as the other stored name. Both real items exist, so a mix-up would find
  // or overwrite one of them.
  const Ref<NSString> impostors[] = {std::string("ann\0x", 5), withLoneSurrogate("ann")};

  for (const auto& impostor : impostors) {
    EXPECT_EQ(passwordOf(impostor), std::to_string(errSecParam));
    EXPECT_EQ(add(impostor, "other"), errSecParam);
    EXPECT_EQ(SecKeychainAddGenericPassword(impostor, "ann", NSData::dataWithBytes("other")), errSecParam);
    EXPECT_EQ(SecKeychainAddInternetPassword(impostor, "ann", 22, kSecProtocolTypeSSH,
                                             kSecAuthenticationTypeDefault, NSData::dataWithBytes("other")),
              errSecParam);
    SecKeychainSearch search;
    EXPECT_EQ(SecKeychainSearchCreateFromAttributes(impostor, kSecProtocolTypeSSH, 22, &search), errSecParam);
  }
  EXPECT_EQ(passwordOf("ann"), "secret");
  EXPECT_EQ(passwordOf("ann\uFFFD"), "hers");
  EXPECT_EQ(keyring.itemCount(), 2U);
}

TEST(SecKeychain, OutlivesTheSessionBus) {
  {
    test::PrivateKeyring keyring;
    ASSERT_EQ(add("ann", "secret"), errSecSuccess);
  }
  EXPECT_EQ(passwordOf("ann"), std::to_string(errSecNotAvailable));
  test::runPendingCalls();

  test::PrivateKeyring next;
  // Succeeds only if the lost bus is given up and the new one is connected to.
  EXPECT_EQ(add("ann", "secret"), errSecSuccess);
}

TEST(SecKeychain, ServesSeveralThreadsWhileTheMainLoopStandsStill) {
  test::PrivateKeyring keyring;
  std::vector<std::jthread> threads;
  for (const std::string account : {"a", "b", "c", "d"}) {
    // Captures account by value, since the loop variable is gone before the thread is done with
    // it.
    threads.emplace_back([account] {
      for (const char* round : {"1", "2", "3"}) {
        EXPECT_EQ(add(account, account + round), errSecSuccess);
        EXPECT_EQ(passwordOf(account), account + round);
      }
    });
  }
  // Blocks the main thread until the workers end, so a call that needed the main loop would hang
  // here. The twelve adds leave four items, as a repeated add replaces the password.
  threads.clear();
  EXPECT_EQ(keyring.itemCount(), 4U);
}

}  // namespace
}  // namespace zv
