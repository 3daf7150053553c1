/*
 * Checks a trie that keeps strings as chains of UTF-16 units and lists them by prefix. Fixed cases
 * settle matching, order and the log, a random run compares the trie with a std::set after each
 * step, and a very long string tests depth. The last test drives a single node, which takes a
 * string and the position to start from.
 */
#include <random>
#include <set>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Collections/ZVTrie.h"

namespace zv {
namespace {

Ref<ZVTrie> trieOf(std::initializer_list<Ref<NSString>> strings) {
  auto trie = make<ZVTrie>();
  for (const auto& string : strings) trie->addString(string);
  return trie;
}

TEST(Trie, MatchesExactUnitsAndListsWithoutRegardToCase) {
  const auto trie = trieOf({"bark", "bar", "Bat", "xAb", "xaa", "xAC", "😀😁", "😀"});
  // Prefixes match by exact case, so "ba" leaves out "Bat", yet the listing ignores case: "xaa xAb
  // xAC" would be "xAC xAb xaa" by unit order.
  const std::pair<const char*, const char*> searches[] = {
      {"ba", "bar bark"}, {"bar", "bar bark"}, {"B", "Bat"}, {"x", "xaa xAb xAC"},
      {"😀", "😀 😀😁"},  {"barks", ""},       {"", ""},     {nullptr, ""}};
  for (const auto& [prefix, found] : searches) {
    EXPECT_EQ(trie->findStringsWithPrefix(prefix)->componentsJoinedByString(" "), found);
  }
}

TEST(Trie, AgreesWithASetOverRandomOperations) {
  std::mt19937 random(3);
  const auto randomWord = [&] {
    // One to four letters out of three give 120 possible words, so 5000 steps keep hitting the
    // same words and shared prefixes.
    std::string word(1 + random() % 4, ' ');
    for (char& letter : word) letter = "abc"[random() % 3];
    return word;
  };
  std::set<std::string> model;
  const auto modelWithPrefix = [&](const std::string& prefix) {
    auto words = NSMutableArray::array();
    for (const auto& word : model) {
      if (word.starts_with(prefix)) words->addObject(word);
    }
    return words;
  };

  ZVTrie trie;
  for (int step = 0; step < 5000 && !HasFailure(); ++step) {
    const auto word = randomWord();
    if (random() % 3 == 0) {
      trie.addString(word);
      model.insert(word);
    } else {
      // The result tells whether the word's path exists, not whether the word was stored: with
      // just "ab" stored, removing "a" gives true and leaves "ab" in place.
      EXPECT_EQ(trie.removeString(word), modelWithPrefix(word)->count() > 0) << word;
      model.erase(word);
    }
    const auto prefix = randomWord();
    EXPECT_EQUAL_OBJECTS(trie.findStringsWithPrefix(prefix), modelWithPrefix(prefix));
  }
}

TEST(Trie, RefusesNilAndEmptyStrings) {
  ZVTrie trie;
  for (const char* string : {"", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(test::raisedBy([&] { trie.addString(string); }),
              "NSInternalInconsistencyException: Invalid string passed to ZVTrie:addString");
    EXPECT_EQ(test::raisedBy([&] { trie.removeString(string); }),
              "NSInternalInconsistencyException: Invalid string passed to ZVTrie:removeString");
  }
}

TEST(Trie, HoldsAStringOfAMillionUnits) {
  // The trie becomes a chain of a million nodes, so adding, listing, removing or destroying by one
  // nested call per node could exhaust the stack.
  const Ref<NSString> string = std::string(1'000'000, 'a');
  auto trie = trieOf({string});
  EXPECT_TRUE(trie->findStringsWithPrefix("a")->isEqual(NSArray::array({string})));
  trie = nullptr;

  trie = trieOf({string});
  EXPECT_TRUE(trie->removeString(string));
  EXPECT_EQ(trie->findStringsWithPrefix("a")->count(), 0u);
}

TEST(Trie, LogsEachNodeOneTabDeeperThanItsParent) {
  const auto trie = trieOf({"ab", "c", "cde"});
  // Takes away the nodes for d and e but keeps c, which still ends a string.
  trie->removeString("cde");
  const test::CapturedLog log;
  trie->log();

  std::string outline;
  for (const auto& line : log.entries()) {
    outline += line.substr(0, line.find("<ZVTrieNode")) + line.substr(line.find(" ('"));
  }
  // The root's key is a null unit, added as a char because a literal would end there.
  EXPECT_EQ(outline, std::string(" ('") + '\0' + "')\t ('a')\t\t ('b')\t ('c')");
}

TEST(TrieNode, WorksFromAPositionAndComparesByKeyAlone) {
  const auto node = make<ZVTrieNode>(u'a');
  for (const int position : {1, 3, 4, -1}) node->addString("abc", position);

  // Position 1 added b and c below the node. Positions 3, 4 and -1 lie outside "abc" and added
  // nothing, and the given "-" stands where the node's own key would be.
  EXPECT_EQUAL_OBJECTS(node->stringsWithPrefix("-"), NSArray::array({"-bc"}));
  EXPECT_EQUAL_OBJECTS(node->findString("xxb", 2), make<ZVTrieNode>(u'b'));
  EXPECT_EQ(node->findString("b", 1), nullptr);
  EXPECT_FALSE(node->removeString("b", 1));

  EXPECT_EQ(node->compare(make<ZVTrieNode>(u'b')), NSOrderedAscending);
  EXPECT_EQ(node->compare(make<ZVTrieNode>(u'A')), NSOrderedDescending);
  EXPECT_EQ(node->compare(nullptr), NSOrderedDescending);
  EXPECT_FALSE(node->isEqual("a"));
}

}  // namespace
}  // namespace zv
