#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSKeyValueCoding.h"
#include "ZVFoundation/Platform/Values/NSSortDescriptor.h"

namespace zv {
namespace {

struct Contact : NSObject, NSKeyValueCoding {
  explicit Contact(Ref<NSString> text) : name(std::move(text)) {}
  Ref<NSObject> valueForKey(const Ref<NSString>& key) const override {
    return key == "name" ? name : nullptr;
  }

  Ref<NSString> name;
};

TEST(SortDescriptor, OrdersByAFieldWithMissingValuesSmallest) {
  const struct {
    const char *first, *second;
    NSComparisonResult order;
  } cases[] = {{"a", "B", NSOrderedAscending},
               {"b", "B", NSOrderedSame},
               {nullptr, "a", NSOrderedAscending},
               {"a", nullptr, NSOrderedDescending},
               {nullptr, nullptr, NSOrderedSame}};
  const NSSortDescriptor ascending("name", true, ZV_SELECTOR(NSString, caseInsensitiveCompare));
  const NSSortDescriptor descending("name", false, ZV_SELECTOR(NSString, caseInsensitiveCompare));

  for (const auto& [first, second, order] : cases) {
    EXPECT_EQ(ascending.compareObject(make<Contact>(first), make<Contact>(second)), order);
    EXPECT_EQ(descending.compareObject(make<Contact>(first), make<Contact>(second)), -order);
  }
}

TEST(SortDescriptor, ReadsDictionariesButRaisesForAnObjectWithoutFields) {
  const NSSortDescriptor byName("name", true);
  EXPECT_EQ(byName.compareObject(NSDictionary::dictionary({{"name", "b"}}), make<Contact>("a")),
            NSOrderedDescending);
  EXPECT_RAISES(byName.compareObject("a", "b"), NSUndefinedKeyException);
}

}  // namespace
}  // namespace zv
