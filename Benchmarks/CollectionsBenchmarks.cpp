#include <algorithm>
#include <random>
#include <set>

#include "Benchmarks/Support/Ratio.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Source/Core/Collections/NSArray+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Collections/NSArray+ZVSortedSearch.h"
#include "ZVFoundation/Source/Core/Collections/ZVLongLongIndexSet.h"
#include "ZVFoundation/Source/Core/Collections/ZVTrie.h"
#include "ZVFoundation/Source/Core/Text/NSCharacterSet+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVEscaping.h"

namespace zv {
namespace {

using benchmark::DoNotOptimize;
using benchmark::State;

NSInteger compareElements(const Ref<NSObject>& element, const Ref<NSObject>& object, void*) {
  return element->compare(object);
}

/// Looks up a thousand scattered numbers in a sorted array of 100,000.
bench::Body searching(auto search) {
  return [search](State& state) {
    const auto array = NSMutableArray::array();
    for (int value = 0; value < 100'000; ++value) array->addObject(NSNumber::numberWithInt(value));
    const Ref<NSArray> sorted = array;
    NSArray::Storage wanted;
    std::ranges::sample(array->objects(), std::back_inserter(wanted), 1000, std::mt19937(1));
    std::ranges::shuffle(wanted, std::mt19937(2));
    // The function is a run-time value on both sides.
    ZVComparisonFunction function = compareElements;
    DoNotOptimize(function);
    for (auto _ : state) {
      for (const auto& object : wanted) DoNotOptimize(search(sorted, object, function));
    }
  };
}

const bench::Ratio search(
    "Collections: search by function / std::lower_bound", 2,
    searching([](const Ref<NSArray>& array, const Ref<NSObject>& object, ZVComparisonFunction function) {
      return fastFindInsertIndexForObject(array, object, function);
    }),
    searching([](const Ref<NSArray>& array, const Ref<NSObject>& object, ZVComparisonFunction function) {
      const auto elements = array->objects();
      return std::lower_bound(elements.begin(), elements.end(), object,
                              [&](const auto& left, const auto& right) {
                                return function(left, right, nullptr) == NSOrderedAscending;
                              });
    }));

/// Compares one job of a million items with ten of a tenth that size. Linear work gives about 1,
/// quadratic work 10. All ten results live at once, so that both sides need the same memory.
bench::Ratio linearity(const std::string& label, auto prepare, auto work) {
  const auto inJobs = [=](int jobs) {
    return [=](State& state) {
      std::vector<decltype(prepare(0))> inputs(jobs);
      for (auto& input : inputs) input = prepare(1'000'000 / jobs);
      for (auto _ : state) {
        std::vector<decltype(work(inputs[0]))> results(jobs);
        std::ranges::transform(inputs, results.begin(), work);
        DoNotOptimize(results);
      }
    };
  };
  return {label + ", 1,000,000 / 10 x 100,000", 2, inJobs(1), inJobs(10)};
}

Ref<ZVLongLongIndexSet> ascendingIndexes(int count) {
  auto set = ZVMutableLongLongIndexSet::indexSet();
  for (int index = 0; index < count; ++index) set->addIndex(3LL * index);
  return set;
}

long long sumByStepping(const Ref<ZVLongLongIndexSet>& set) {
  long long sum = 0;
  for (auto index = set->firstIndex(); index != ZVLongLongIndexSet::kNotFound;
       index = set->indexGreaterThanIndex(index)) {
    sum += index;
  }
  return sum;
}

Ref<NSString> markup(int length) {
  std::u16string text;
  while (std::cmp_less(text.size(), length)) text += u"<b>Café & \"予定\"</b> ";
  return text.substr(0, length);
}

Ref<NSString> encodedMarkup(int length) { return SGMLEncodedString(markup(length)); }

const auto appending =
    linearity("Collections: appending to the index set", [](int count) { return count; }, ascendingIndexes);
const auto stepping =
    linearity("Collections: stepping through the index set", ascendingIndexes, sumByStepping);
const auto encoding = linearity("Collections: SGML encoding", markup, SGMLEncodedString);
const auto decoding = linearity("Collections: SGML decoding", encodedMarkup, SGMLDecodedString);

NSArray::Storage numbersBelow(int count) {
  NSArray::Storage numbers;
  for (int value = 0; value < count; ++value) numbers.emplace_back(NSNumber::numberWithInt(value));
  return numbers;
}

/// Both sides copy the list before each insertion, and free it after.
const bench::Ratio insertingAtTheFront(
    "Collections: inserting 50,000 objects in front of 50,000 / one range insert", 2,
    [](State& state) {
      const auto list = make<NSArray>(numbersBelow(50'000));
      const auto others = make<NSArray>(numbersBelow(50'000));
      for (auto _ : state) {
        const auto receiver = list->mutableCopy();
        insertObjectsFromArray(receiver, others, 0);
        DoNotOptimize(receiver);
      }
    },
    [](State& state) {
      const auto list = numbersBelow(50'000);
      const auto others = numbersBelow(50'000);
      for (auto _ : state) {
        auto receiver = list;
        receiver.insert(receiver.begin(), others.begin(), others.end());
        DoNotOptimize(receiver);
      }
    });

/// Every `step`th ideograph, `count` of them: a set of many short runs, as the characters of a text are.
std::u16string ideographs(int step, int count) {
  constexpr char16_t kFirstIdeograph = u'\u4E00';
  std::u16string text;
  for (int index = 0; index < count; ++index) text += static_cast<char16_t>(kFirstIdeograph + step * index);
  return text;
}

/// Both sides copy the receiver before each subtraction.
const bench::Ratio subtractingCharacters(
    "Collections: removing 5,000 of 10,000 scattered characters / std::set_difference", 10,
    [](State& state) {
      const auto set = NSCharacterSet::characterSetWithCharactersInString(ideographs(2, 10'000));
      const auto unwanted = NSCharacterSet::characterSetWithCharactersInString(ideographs(4, 5'000));
      for (auto _ : state) {
        const auto receiver = set->mutableCopy();
        minusCharacterSet(receiver, unwanted);
        DoNotOptimize(receiver);
      }
    },
    [](State& state) {
      const auto set = ideographs(2, 10'000);
      const auto unwanted = ideographs(4, 5'000);
      for (auto _ : state) {
        const auto receiver = set;
        std::u16string kept;
        std::ranges::set_difference(receiver, unwanted, std::back_inserter(kept));
        DoNotOptimize(kept);
      }
    });

/// 100,000 distinct words of mixed case that begin with "w", in no order.
std::vector<Ref<NSString>> randomWords() {
  std::mt19937 random(3);
  std::set<std::string> distinct;
  while (distinct.size() < 100'000) {
    std::string word = "w";
    for (auto length = 3 + random() % 8; length > 0; --length) {
      word += static_cast<char>((random() % 8 == 0 ? 'A' : 'a') + random() % 26);
    }
    distinct.insert(word);
  }
  std::vector<Ref<NSString>> words(distinct.begin(), distinct.end());
  std::ranges::shuffle(words, random);
  return words;
}

// Other work on the machine slows the listing far more than the sort, for spells that last several
// rounds: the best of more rounds is likelier to hold a quiet one.
const bench::Ratio listing(
    "Collections: listing 100,000 words from the trie / sorting them", 3,
    [](State& state) {
      ZVTrie trie;
      for (const auto& word : randomWords()) trie.addString(word);
      for (auto _ : state) DoNotOptimize(trie.findStringsWithPrefix("w"));
    },
    [](State& state) {
      const auto words = randomWords();
      for (auto _ : state) {
        auto sorted = words;
        std::ranges::sort(sorted, [](const auto& left, const auto& right) {
          return left->caseInsensitiveCompare(right) == NSOrderedAscending;
        });
        DoNotOptimize(sorted);
      }
    },
    15);

}  // namespace
}  // namespace zv
