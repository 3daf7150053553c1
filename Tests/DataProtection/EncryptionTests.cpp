/*
 * Checks password and AES-256 encryption of data, and the encrypted files built on the password
 * form. Expected blobs come from referenceCiphertext(), so encryption and decryption are each
 * tested on their own and not just as a round trip. Refusals show up as null or false, while a
 * null password or key raises an exception.
 */
#include <latch>
#include <thread>

#include "Tests/DataProtection/Samples.h"
#include "ZVFoundation/Platform/Values/NSNull.h"
#include "ZVFoundation/Source/DataProtection/NSArray+Encrypted.h"
#include "ZVFoundation/Source/DataProtection/NSData+AES256.h"
#include "ZVFoundation/Source/DataProtection/NSData+Encrypted.h"
#include "ZVFoundation/Source/DataProtection/NSDictionary+Encrypted.h"
#include "ZVFoundation/Source/DataProtection/NSString+Encrypted.h"

namespace zv {
namespace {

using namespace test;

TEST(PasswordEncryption, MatchesTheOpenSSLCommand) {
  // The lengths lie around the 16-byte block: 15 leaves one byte for padding, 16 needs a whole
  // block more and 17 starts a second. One password is not valid UTF-8, so its bytes have to be
  // used as they are.
  const struct {
    const char* password;
    size_t length;
  } cases[] = {{"tide", 0}, {"tide", 15}, {"", 16}, {"not \xFF UTF-8", 17}, {"tide", 100'000}};
  for (const auto& [password, length] : cases) {
    for (const bool useMaxKeySize : {false, true}) {
      SCOPED_TRACE(testing::Message() << length << " bytes, long key: " << useMaxKeySize);
      const std::string plaintext = noise(length);
      const Ref<NSData> blob =
          dataOf(referenceCiphertext(useMaxKeySize ? "aes-256-cbc" : "aes-128-cbc",
                                     referenceKey(password, useMaxKeySize ? 32 : 16), plaintext));
      EXPECT_EQUAL_OBJECTS(encrypt(dataOf(plaintext), password, useMaxKeySize), blob);
      EXPECT_EQUAL_OBJECTS(decrypt(blob, password, useMaxKeySize), dataOf(plaintext));
    }
  }
}

TEST(PasswordEncryption, RefusesAnotherKeyAndDamagedBlobs) {
  const Ref<NSData> blob = encrypt(dataOf(noise(40)), "tide");
  std::string badPadding(blob->view());
  // In CBC a bit flipped in one block flips the same bit of the next block's plaintext. Byte 31
  // ends the second block, so it changes byte 47, the padding count: 40 bytes of content need 8 of
  // padding, and 8 becomes 72, which is more than a block.
  badPadding[31] ^= 0x40;

  EXPECT_EQ(decrypt(blob, "tidy"), nullptr);
  EXPECT_EQ(decrypt(blob, "tide", true), nullptr);
  EXPECT_EQ(decrypt(dataOf(badPadding), "tide"), nullptr);
  // 32 is a whole number of blocks, but the last one holds content where padding is expected.
  for (const size_t length : {0, 1, 32, 47}) {
    EXPECT_EQ(decrypt(dataOf(blob->view().substr(0, length)), "tide"), nullptr) << length;
  }
  EXPECT_RAISES(encrypt(blob, nullptr), NSInternalInconsistencyException);
}

TEST(PasswordEncryption, MayBeFirstUsedBySeveralThreadsAtOnce) {
  std::vector<Ref<NSData>> blobs(8);
  // Each thread is held until the last one arrives, so that they make the call together.
  std::latch gate(std::ssize(blobs));
  {
    // Leaving this block joins the threads, so the blobs are complete before they are read.
    std::vector<std::jthread> threads;
    for (Ref<NSData>& blob : blobs) {
      threads.emplace_back([&] {
        gate.arrive_and_wait();
        blob = encrypt(dataOf("shared"), "tide");
      });
    }
  }
  for (const Ref<NSData>& blob : blobs) EXPECT_EQUAL_OBJECTS(decrypt(blob, "tide"), dataOf("shared"));
}

TEST(EncryptedFiles, HoldOneBlobMadeWithTheShortKey) {
  const ScratchFolder folder;
  for (const bool atomically : {false, true}) {
    // The second content is shorter, so anything left over from the first file would show.
    const std::string content = noise(atomically ? 20 : 50);
    ASSERT_TRUE(writeToFileEncrypted(dataOf(content), folder / "data", atomically, "tide"));
    EXPECT_EQ(contentsOfFile(folder / "data"),
              referenceCiphertext("aes-128-cbc", referenceKey("tide", 16), content));
    EXPECT_EQUAL_OBJECTS(dataWithContentsOfEncryptedFile(folder / "data", "tide"), dataOf(content));
  }
  EXPECT_FALSE(writeToFileEncrypted(dataOf("x"), folder / "missing/data", true, "tide"));
  EXPECT_EQ(dataWithContentsOfEncryptedFile(folder / "missing", "tide"), nullptr);
}

TEST(EncryptedFiles, GiveBackWhicheverPropertyListTheyHold) {
  const ScratchFolder folder;
  const auto array = NSArray::array({"Lunch", dataOf(noise(9))});
  const auto dictionary = NSDictionary::dictionary({{"items", array}});
  ASSERT_TRUE(writeToFileEncrypted(array, folder / "array", true, "tide"));
  ASSERT_TRUE(writeToFileEncrypted(dictionary, folder / "dictionary", false, "tide"));
  ASSERT_TRUE(writeToFileEncrypted(dataOf("<plist"), folder / "other", false, "tide"));
  EXPECT_TRUE(dataWithContentsOfEncryptedFile(folder / "array", "tide")->view().starts_with("<?xml"));

  // Either function returns whichever kind the file holds, so a caller cannot infer the type from
  // the function's name.
  for (const auto read : {arrayWithContentsOfEncryptedFile, dictionaryWithContentsOfEncryptedFile}) {
    EXPECT_EQUAL_OBJECTS(read(folder / "array", "tide"), array);
    EXPECT_EQUAL_OBJECTS(read(folder / "dictionary", "tide"), dictionary);
    EXPECT_EQ(read(folder / "dictionary", "tidy"), nullptr);
    EXPECT_EQ(read(folder / "other", "tide"), nullptr);
    EXPECT_EQ(read(folder / "missing", "tide"), nullptr);
  }
}

TEST(EncryptedFiles, HoldTextInTheCallersEncoding) {
  const ScratchFolder folder;
  const std::string path = folder / "text";
  ASSERT_TRUE(writeToFileEncrypted("café", path, true, NSISOLatin1StringEncoding, "tide"));
  EXPECT_EQUAL_OBJECTS(dataWithContentsOfEncryptedFile(path, "tide"), dataOf("caf\xE9"));
  EXPECT_EQ(stringWithContentsOfEncryptedFile(path, NSISOLatin1StringEncoding, "tide"), "café");
  // 0xE9 alone is é in Latin-1, but in UTF-8 it announces two more bytes, and the text ends there.
  EXPECT_EQ(stringWithContentsOfEncryptedFile(path, NSUTF8StringEncoding, "tide"), nullptr);
}

TEST(EncryptedFiles, AreLeftAloneWhenTheContentCannotBeConverted) {
  const ScratchFolder folder;
  const std::string path = folder.write("file", "precious");
  // These writes are not atomic, so the old content survives only if the new one is converted
  // before the file is opened for writing.
  EXPECT_FALSE(writeToFileEncrypted("café", path, false, NSASCIIStringEncoding, "tide"));
  EXPECT_FALSE(writeToFileEncrypted(NSArray::array({NSNull::null()}), path, false, "tide"));
  EXPECT_FALSE(
      writeToFileEncrypted(NSDictionary::dictionary({{"key", NSNull::null()}}), path, false, "tide"));
  EXPECT_EQ(contentsOfFile(path), "precious");
}

TEST(AES256, MatchesTheOpenSSLCommand) {
  const struct {
    std::string key;
    size_t length;
  } cases[] = {{"", 0}, {"clé", 15}, {{"a\0b\0", 4}, 16}, {std::string(30, 'k') + "é", 100'000}};
  for (const auto& [key, length] : cases) {
    SCOPED_TRACE(length);
    const std::string plaintext = noise(length);
    // A key is its UTF-8 bytes, filled with zeros to 32: "clé" is 4 bytes and gets 28. The filled
    // key must therefore decrypt what the short one encrypted.
    const std::string filledKey = key + std::string(32 - key.size(), '\0');
    const Ref<NSData> ciphertext = dataOf(referenceCiphertext("aes-256-cbc", filledKey, plaintext));
    EXPECT_EQUAL_OBJECTS(AES256EncryptWithKey(dataOf(plaintext), key), ciphertext);
    EXPECT_EQUAL_OBJECTS(AES256DecryptWithKey(ciphertext, filledKey), dataOf(plaintext));
  }
}

TEST(AES256, RefusesUnfitKeysAndDamagedInput) {
  const Ref<NSData> ciphertext = AES256EncryptWithKey(dataOf(noise(40)), "tide");
  EXPECT_EQ(AES256DecryptWithKey(ciphertext, "tidy"), nullptr);
  EXPECT_EQ(AES256DecryptWithKey(dataOf(ciphertext->view().substr(0, 47)), "tide"), nullptr);
  EXPECT_EQ(AES256DecryptWithKey(dataOf(""), "tide"), nullptr);

  EXPECT_EQ(AES256EncryptWithKey(ciphertext, std::string(33, 'k')), nullptr);
  // The limit counts UTF-8 bytes, not characters: 31 and the two of é make 33.
  EXPECT_EQ(AES256EncryptWithKey(ciphertext, std::string(31, 'k') + "é"), nullptr);
  // A surrogate without its partner has no UTF-8 form.
  EXPECT_EQ(AES256EncryptWithKey(ciphertext, std::u16string(1, 0xD800)), nullptr);
  EXPECT_RAISES(AES256EncryptWithKey(ciphertext, nullptr), NSInternalInconsistencyException);
}

}  // namespace
}  // namespace zv
