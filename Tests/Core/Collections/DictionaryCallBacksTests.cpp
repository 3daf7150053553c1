/*
 * Checks the callback tables that let a CFDictionary hold objects, with keys that are either owned
 * and compared by value or kept as bare pointers. The dictionaries come from one helper that takes
 * the key table, and weak references show whether an entry still keeps its objects alive. The last
 * test calls two callbacks directly with an object that throws.
 */
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Objects/Weak.h"
#include "ZVFoundation/Source/Core/Collections/ZVDictionaryCallBacks.h"

namespace zv {
namespace {

Ref<CFDictionary> dictionaryOfObjects(
    const CFDictionaryKeyCallBacks& keys = kZVNSObjectDictionaryKeyCallBacks) {
  return CFDictionaryCreateMutable(&keys, &kZVNSObjectDictionaryValueCallBacks);
}

TEST(DictionaryCallBacks, ObjectsLiveAsLongAsTheirEntryAndEqualKeysShareOne) {
  auto dictionary = dictionaryOfObjects();
  // Hands back weak references only. The arguments are gone once the calling statement ends, so
  // whatever still lives then is held by the dictionary.
  const auto store = [&](const Ref<NSObject>& key, const Ref<NSObject>& value) {
    dictionary->setValue(key.get(), value.get());
    return std::pair<Weak<NSObject>, Weak<NSObject>>(key, value);
  };

  const auto [key, oldValue] = store("key", "old");
  const auto [equalKey, value] = store("key", "new");
  EXPECT_EQ(dictionary->description(), "{\n    key = new;\n}");
  // Storing under an equal key keeps the first key and swaps the value, so the second key and the
  // old value are freed.
  EXPECT_TRUE(key.lock() && value.lock());
  EXPECT_FALSE(equalKey.lock() || oldValue.lock());

  dictionary->removeValue(Ref<NSObject>("key").get());
  EXPECT_FALSE(key.lock() || value.lock());

  const auto [lastKey, lastValue] = store("last", "value");
  dictionary = nullptr;
  EXPECT_FALSE(lastKey.lock() || lastValue.lock());
}

TEST(DictionaryCallBacks, DictionariesOfEqualObjectsAreEqual) {
  const auto holding = [](const Ref<NSObject>& value) {
    auto dictionary = dictionaryOfObjects();
    dictionary->setValue(Ref<NSObject>("key").get(), value.get());
    return dictionary;
  };
  EXPECT_TRUE(holding("a")->isEqual(holding("a")));
  EXPECT_FALSE(holding("a")->isEqual(holding("b")));
  EXPECT_FALSE(holding(nullptr)->isEqual(holding("b")));
}

TEST(DictionaryCallBacks, PointerKeysAreNeitherOwnedNorRead) {
  const auto dictionary = dictionaryOfObjects(kZVNonOwnedPointerDictionaryKeyCallBacks);
  const Ref<NSObject> value = "value";
  // No object lies at this address, so a callback that read it, even for the description, would
  // crash.
  dictionary->setValue(reinterpret_cast<const void*>(0xabc0), value.get());
  EXPECT_EQ(dictionary->description(), "{\n    (void *)0xabc0 = value;\n}");

  Ref<NSObject> key = "key";
  const Weak<NSObject> watched = key;
  dictionary->setValue(key.get(), value.get());
  EXPECT_EQ(dictionary->value(key.get()), value.get());
  // An equal string at another address is a different key here.
  EXPECT_EQ(dictionary->value(Ref<NSObject>("key").get()), nullptr);
  key = nullptr;
  EXPECT_FALSE(watched.lock());
}

TEST(DictionaryCallBacks, AnExceptionOfAnObjectIsLoggedInsteadOfCrossingTheCallBack) {
  // Throws an NSException from one method and a plain int from the other, since the callbacks have
  // to stop both.
  struct Raising : NSObject {
    NSUInteger hash() const override { NSException::raise(NSGenericException, "no hash"); }
    bool isEqual(const Ref<NSObject>&) const override { throw 7; }
  } object;
  const test::CapturedLog log;

  EXPECT_EQ(ZVNSObjectDictionaryHash(&object), 0u);
  EXPECT_FALSE(ZVNSObjectDictionaryEqual(&object, Ref<NSObject>("other").get()));
  EXPECT_EQ(log.entries(),
            (std::vector<std::string>{
                "An exception was raised in a dictionary callback: no hash",
                "An exception was raised in a dictionary callback: An exception of type int"}));
}

}  // namespace
}  // namespace zv
