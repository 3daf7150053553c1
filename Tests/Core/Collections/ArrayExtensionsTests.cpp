/*
 * Checks the functions that extend arrays: derived copies, searches, selector calls, edits in
 * place, merges and deep copies. Most tests build a short array of one-letter strings with
 * letters(), call one function and compare the outcome by value with another such array. Where a
 * call has to fail, the exception is checked, and for edits also what the receiver holds
 * afterwards. Listener serves as the element or target that selectors reach; it writes down what
 * it is sent and can empty an array in the middle of a walk.
 */
#include "Tests/Core/Collections/Literals.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Collections/NSArray+ZVExtensions.h"

namespace zv {
namespace {

using test::letters;
using test::numbers;

// Writes each value it is sent into one string, with a space after it, so a single comparison
// shows which calls arrived, in what order and with what arguments. note() returns an int and the
// other two nothing, so selectors of both kinds are tried.
struct Listener : NSObject {
  template <class Value>
  int note(Value value) {
    heard += NSString::stringWithFormat(std::is_integral_v<Value> ? "%d " : "%@ ", value)->UTF8String();
    // The value is noted first, then the array is emptied under the walk that made this call.
    if (toEmpty) toEmpty->removeAllObjects();
    return 0;
  }
  void noteBoth(const Ref<NSObject>& first, const Ref<NSObject>& second) {
    note(first);
    note(second);
  }
  void noteName(const Selector& selector) { note(selector.name()); }

  std::string heard;
  // Not owned: the array set here holds the listener, and an owning reference back would make a
  // cycle. The array must live as long as calls can arrive.
  NSMutableArray* toEmpty = nullptr;
};

TEST(ArrayExtensions, DerivedArraysLeaveTheOriginalAlone) {
  const auto array = letters("aba");

  EXPECT_EQUAL_OBJECTS(arrayByInsertingObject(array, "x", 1), letters("axba"));
  // An index equal to the count appends; 4, one further, raises.
  EXPECT_EQUAL_OBJECTS(arrayByInsertingObject(array, "x", 3), letters("abax"));
  EXPECT_FALSE(isMutable(arrayByInsertingObject(array, "x", 0)));
  EXPECT_RAISES(arrayByInsertingObject(array, "x", 4), NSRangeException);
  EXPECT_EQUAL_OBJECTS(arrayByRemovingObject(array, "a"), letters("b"));
  // Each element equal to one in the list goes, however often it occurs, and the absent "z" does
  // no harm.
  EXPECT_EQUAL_OBJECTS(arrayByRemovingObjectsFromArray(array, letters("bz")), letters("aa"));
  EXPECT_EQUAL_OBJECTS(array, letters("aba"));

  EXPECT_EQUAL_OBJECTS(initWithObject("a"), letters("a"));
  // A null object gives an empty array, not an array with a null in it.
  EXPECT_EQUAL_OBJECTS(initWithObject<NSMutableArray>(nullptr), letters(""));
}

TEST(ArrayExtensions, QuestionsCompareByValue) {
  EXPECT_EQ(firstObject(letters("ab")), "a");
  EXPECT_EQ(firstObject(letters("")), nullptr);
  EXPECT_EQUAL_OBJECTS(indexesOfObject(letters("aba"), "a"), make<NSIndexSet>(NSIndexSet::Storage{0, 2}));
  EXPECT_TRUE(intersectsArray(letters("ab"), letters("cb")));
  EXPECT_FALSE(intersectsArray(letters("ab"), letters("cd")));
  EXPECT_FALSE(intersectsArray(letters("ab"), nullptr));
  EXPECT_TRUE(areAllObjectsEqual(letters("aa"), "a"));
  // With no elements there is none that differs, so the answer is true even for null.
  EXPECT_TRUE(areAllObjectsEqual(letters(""), nullptr));
  EXPECT_FALSE(areAllObjectsEqual(letters("ab"), "a"));
}

TEST(ArrayExtensions, DictionarySearchesPassOverOtherElements) {
  const auto wanted = NSDictionary::dictionary({{"k", "b"}});
  // Index 0 is no dictionary, 1 lacks the key, 2 has another value, and 3 and 4 both match. The
  // search has to pass over the first three and answer with the earlier match.
  const auto array = NSArray::array({"k", NSDictionary::dictionary(), NSDictionary::dictionary({{"k", "a"}}),
                                     wanted, wanted->mutableCopy()});

  EXPECT_EQ(indexOfDictionaryWithObject(array, "b", "k"), 3u);
  // Looking for null finds nothing, although the empty dictionary at index 1 has no value for the
  // key.
  EXPECT_EQ(indexOfDictionaryWithObject(array, nullptr, "k"), NSNotFound);
  EXPECT_EQ(searchForDictionaryWithObject(array, "b", "k"), wanted);
  EXPECT_EQ(searchForDictionaryWithObject(array, "z", "k"), nullptr);
  EXPECT_EQUAL_OBJECTS(arrayOfObjectsInDictionariesForKey(array, "k"), letters("abb"));
  EXPECT_TRUE(containsAtLeastOneDictionaryWithObjectForKey(array, "k"));
  EXPECT_FALSE(containsAtLeastOneDictionaryWithObjectForKey(array, "z"));
}

TEST(ArrayExtensions, AMissingValueIsTheSameOnlyAsAnotherMissingOne) {
  const auto none = NSDictionary::dictionary();
  const auto with = [](const char* value) { return NSDictionary::dictionary({{"k", value}}); };

  EXPECT_TRUE(allHaveSameKey(NSArray::array(), "k"));
  EXPECT_TRUE(allHaveSameKey(NSArray::array({with("a"), with("a")}), "k"));
  EXPECT_TRUE(allHaveSameKey(NSArray::array({none, none}), "k"));
  EXPECT_FALSE(allHaveSameKey(NSArray::array({with("a"), with("a"), with("b")}), "k"));
  // Tried in both orders: a missing value at the front must not be taken for "nothing to compare
  // yet" and then be replaced by the next one.
  EXPECT_FALSE(allHaveSameKey(NSArray::array({with("a"), none}), "k"));
  EXPECT_FALSE(allHaveSameKey(NSArray::array({none, with("a")}), "k"));
}

TEST(ArrayExtensions, SelectorsReachTheElementsThatAnswerThem) {
  const auto listener = make<Listener>();
  // The string "deaf" does not answer the listener's selectors, and these calls pass over it
  // without raising.
  const auto array = NSArray::array({"deaf", listener});

  makeObjectsPerformSelectorWithUnsignedInteger(array, ZV_SELECTOR(Listener, note<NSUInteger>), 7);
  // The number does not fit in 32 bits, so an argument narrowed on its way would show in the text.
  makeObjectsPerformSelectorWithLongLong(array, ZV_SELECTOR(Listener, note<long long>), -5'000'000'000);
  makeObjectsPerformSelectorWithInt(array, ZV_SELECTOR(Listener, note<int>), -3);
  makeObjectsPerformSelectorWithBool(array, ZV_SELECTOR(Listener, note<bool>), true);
  // noteName is what gets called; hash is only its argument, and its name is noted.
  makeObjectsPerformSelectorWithSelector(array, ZV_SELECTOR(Listener, noteName), ZV_SELECTOR(NSObject, hash));
  makeObjectsPerformSelector(array, ZV_SELECTOR(Listener, noteBoth), "x", "y");
  // Here the roles are turned round: the elements are the arguments and the listener is the
  // target. A target that doesn't answer raises, unlike an element.
  doForEach(letters("ab"), ZV_SELECTOR(Listener, note<Ref<NSObject>>), listener);

  EXPECT_EQ(listener->heard, "7 -5000000000 -3 1 hash x y a b ");
  EXPECT_RAISES(doForEach(array, ZV_SELECTOR(Listener, note<Ref<NSObject>>), "deaf"),
                NSInvalidArgumentException);
  // The selector is checked even when there is no element to send it to.
  EXPECT_EQ(test::raisedBy([] { makeObjectsPerformSelectorWithInt(NSArray::array(), nullptr, 1); }),
            "NSInvalidArgumentException: -[NSArray makeObjectsPerformSelector:withInt:] nil selector");
}

TEST(ArrayExtensions, ChangingAnArrayDuringAWalkRaises) {
  const auto listener = make<Listener>();
  const auto array = NSMutableArray::array({listener, listener});
  listener->toEmpty = array.get();
  EXPECT_RAISES(makeObjectsPerformSelectorWithInt(array, ZV_SELECTOR(Listener, note<int>), 1),
                NSGenericException);

  // The array is empty after the first walk, so "last" is its sole element. A change made during
  // the final call must raise too, though no element follows.
  array->addObject("last");
  EXPECT_RAISES(doForEach(array, ZV_SELECTOR(Listener, note<Ref<NSObject>>), listener), NSGenericException);

  array->addObject("itself");
  EXPECT_RAISES(insertObjectsFromArray(array, array, 0), NSGenericException);
}

TEST(ArrayExtensions, ByteStringsOutliveTheArray) {
  // The array is a temporary and gone after this line, so the pointers read below must rest on
  // bytes that the result itself holds.
  const auto strings = cArrayUsingEncoding(NSArray::array({"né", "", "日"}), NSISOLatin1StringEncoding);

  // Three strings and a closing null pointer. "日" has no Latin-1 form and gives null in its own
  // place, so a null before the end is no terminator; the size tells the end.
  ASSERT_EQ(strings.pointers.size(), 4u);
  EXPECT_STREQ(strings.pointers[0], "n\xE9");
  EXPECT_STREQ(strings.pointers[1], "");
  EXPECT_EQ(strings.pointers[2], nullptr);
  EXPECT_EQ(strings.pointers[3], nullptr);
  EXPECT_EQ(test::raisedBy([] { cArrayUsingEncoding(numbers({1}), NSUTF8StringEncoding); }),
            "NSInternalInconsistencyException: Array must be 100% composed of strings");
}

// The target index counts in the array before the move. Taking "a" from 0 to 2 puts it in front of
// "c", giving "bacd", and 4 means the end. A move to the element's own index or the one after it
// changes nothing.
TEST(ArrayExtensions, AMoveEndsInFrontOfTheElementThatStoodAtTheTarget) {
  const struct {
    NSUInteger from, to;
    const char* result;
  } moves[] = {{0, 2, "bacd"}, {0, 4, "bcda"}, {3, 1, "adbc"}, {1, 2, "abcd"}, {1, 1, "abcd"}};
  for (const auto& [from, to, result] : moves) {
    const auto array = letters("abcd");
    moveObjectAtIndex(array, from, to);
    EXPECT_EQUAL_OBJECTS(array, letters(result));
  }
}

TEST(ArrayExtensions, AnEditOutOfRangeLosesNoElement) {
  const auto array = letters("abcd");

  // Both indexes have to be checked before the element is taken out, or the failed move would lose
  // it. 5 is one past the last target, and 4 is no element to move.
  EXPECT_RAISES(moveObjectAtIndex(array, 0, 5), NSRangeException);
  EXPECT_RAISES(moveObjectAtIndex(array, 4, 0), NSRangeException);
  EXPECT_RAISES(moveObject(array, "z", 0), NSRangeException);
  EXPECT_RAISES(replaceObject(array, "z", "y"), NSRangeException);
  EXPECT_RAISES(insertObjectsFromArray(array, letters("xy"), 5), NSRangeException);
  EXPECT_EQUAL_OBJECTS(array, letters("abcd"));
}

TEST(ArrayExtensions, EditsFindTheirElementsByValue) {
  const auto array = letters("aba");

  // The list ends at the null, so "z" is not added: "aba" becomes "abacB".
  addObjects(array, {"c", "B", nullptr, "z"});
  insertObjectsFromArray(array, letters("xy"), 1);
  EXPECT_EQUAL_OBJECTS(array, letters("axybacB"));
  // Only the first "a" is replaced, giving "cxybacB". Then the first "c" moves in front of the "b"
  // at index 3.
  replaceObject(array, "a", "c");
  moveObject(array, "c", 3);
  EXPECT_EQUAL_OBJECTS(array, letters("xycbacB"));
  removeObjectsEqualTo(array, "c");
  EXPECT_EQUAL_OBJECTS(array, letters("xybaB"));
  // The comparison ignores case, so "b" and "X" take out "x", "b" and "B".
  removeObjectsInArray(array, letters("bX"), ZV_SELECTOR(NSString, caseInsensitiveCompare));
  EXPECT_EQUAL_OBJECTS(array, letters("ya"));
}

TEST(ArrayExtensions, AnInsertedArrayStandsInOrderAtTheIndex) {
  enum class Argument { kLetters, kNil, kReceiver };
  const struct {
    const char* receiver;
    Argument kind;
    const char* argument;
    NSUInteger index;
    // What the receiver holds afterwards, also when the call raised. Inserting "abcd" into itself
    // at 1 gives "aabcd", because the first insertion is done before the walk notices the change.
    const char* after;
    const char* raised;
  } cases[] = {
      {"abcd", Argument::kLetters, "xy", 0, "xyabcd", ""},
      {"abcd", Argument::kLetters, "xy", 2, "abxycd", ""},
      {"abcd", Argument::kLetters, "xy", 4, "abcdxy", ""},
      {"abcd", Argument::kLetters, "ab", 1, "aabbcd", ""},
      {"", Argument::kLetters, "xyz", 0, "xyz", ""},
      {"abcd", Argument::kLetters, "xy", 5, "abcd",
       "NSRangeException: Range {5, 0} is out of bounds; the length is 4"},
      {"", Argument::kLetters, "x", NSNotFound, "",
       "NSRangeException: Range {9223372036854775807, 0} is out of bounds; the length is 0"},
      // Nothing to insert asks nothing of the index.
      {"abcd", Argument::kLetters, "", 9, "abcd", ""},
      {"abcd", Argument::kNil, "", 9, "abcd", ""},
      // The walk over the receiver sees its first insertion.
      {"abcd", Argument::kReceiver, "", 1, "aabcd",
       "NSGenericException: A collection was mutated while being enumerated."},
      {"abcd", Argument::kReceiver, "", 5, "abcd",
       "NSRangeException: Range {5, 0} is out of bounds; the length is 4"},
      {"", Argument::kReceiver, "", 3, "", ""},
  };
  for (const auto& [receiver, kind, argument, index, after, raised] : cases) {
    SCOPED_TRACE(testing::Message() << receiver << " + " << argument << " at " << index);
    const auto array = letters(receiver);
    // For kReceiver both names refer to one array, not to two equal ones.
    const Ref<NSArray> others = kind == Argument::kReceiver ? array
                                : kind == Argument::kNil    ? nullptr
                                                            : letters(argument);
    EXPECT_EQ(test::raisedBy([&] { insertObjectsFromArray(array, others, index); }), raised);
    EXPECT_EQUAL_OBJECTS(array, letters(after));
  }
  // A null receiver raises only if there is something to insert.
  EXPECT_RAISES(insertObjectsFromArray(nullptr, letters("x"), 0), NSInvalidArgumentException);
  EXPECT_NO_THROW(insertObjectsFromArray(nullptr, NSArray::array(), 0));
}

// Each of their elements is compared with mine at the same position and appended if it differs or
// mine has none. The receiver is compared as it has grown: for "a" and "bb", the first "b" is
// appended at index 1, where the second then finds its equal and is dropped.
TEST(ArrayExtensions, AMergeGoesByPosition) {
  const struct {
    const char *mine, *theirs, *result;
  } merges[] = {{"ab", "acd", "abcd"}, {"", "x", "x"}, {"a", "bb", "ab"}, {"ab", "ba", "abba"}};
  for (const auto& [mine, theirs, result] : merges) {
    const auto array = letters(mine);
    mergeObjectsFromArray(array, letters(theirs));
    EXPECT_EQUAL_OBJECTS(array, letters(result));
  }

  // Containers of the same kind at the same position are joined into one. The joined array has to
  // be a new one, since others may hold the old: shared keeps its single letter.
  const auto shared = letters("a");
  const auto outer = NSMutableArray::array({shared, NSDictionary::dictionary({{"x", "1"}})});
  mergeObjectsFromArray(outer, NSArray::array({letters("b"), NSDictionary::dictionary({{"y", "2"}})}));
  EXPECT_EQUAL_OBJECTS(outer,
                       NSArray::array({letters("ab"), NSDictionary::dictionary({{"x", "1"}, {"y", "2"}})}));
  EXPECT_EQUAL_OBJECTS(shared, letters("a"));
}

TEST(ArrayExtensions, ADeepCopyIsMutableAtEveryLevelAndSharesNothingThatCanChange) {
  const auto plain = make<NSObject>();
  // Builds an equal tree anew at each call, so that the original can be compared later with one
  // that the copy never touched. The plain object is the same in all trees, as it equals only
  // itself.
  const auto makeTree = [&] {
    return NSArray::array({NSDictionary::dictionary({{"k", NSArray::array({"s"})}}), plain});
  };
  const auto original = makeTree();

  const auto copy = deepMutableCopy(original);
  EXPECT_EQUAL_OBJECTS(copy, original);
  // Goes down to the innermost string, because a copy that is shallow at some level would share it
  // with the original.
  const auto inner = copy->objectAtIndex<NSMutableDictionary>(0)->objectForKey<NSMutableArray>("k");
  inner->objectAtIndex<NSMutableString>(0)->appendString("!");

  EXPECT_EQ(inner->objectAtIndex(0), "s!");
  EXPECT_EQUAL_OBJECTS(original, makeTree());
}

TEST(ArrayExtensions, AnArrayThatHoldsItselfRaisesInsteadOfOverflowingTheStack) {
  const auto array = NSMutableArray::array();
  array->addObject(array);

  EXPECT_RAISES(deepMutableCopy(array), NSInvalidArgumentException);
  EXPECT_RAISES(mergeObjectsFromArray(array, array), NSInvalidArgumentException);
  // Breaks the cycle; otherwise the array would keep itself alive for good.
  array->removeAllObjects();
}

}  // namespace
}  // namespace zv
