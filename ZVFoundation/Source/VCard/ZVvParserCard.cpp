/*
 * Keeps the entries of a card in two parallel arrays, where one index stands for both a name and
 * its property. Both grow only through `addName`, which `groupWithName` also calls for a new
 * group. Lookup by name walks from the start, so the earliest of several equal names wins.
 */
#include "ZVFoundation/Source/VCard/ZVvParserCard.h"

#include <vector>

#include "ZVFoundation/Platform/Objects/NSException.h"

namespace zv {

Ref<NSString> ZVvParserCard::nameAtIndex(NSUInteger index) const {
  return _names.objectAtIndex<NSString>(index);
}

Ref<NSObject> ZVvParserCard::propertyWithName(const Ref<NSString>& name) const {
  if (!name) return nullptr;
  for (NSUInteger index = 0; index < count(); ++index) {
    if (nameAtIndex(index)->caseInsensitiveCompare(name) == NSOrderedSame) return propertyAtIndex(index);
  }
  return nullptr;
}

void ZVvParserCard::addName(Ref<NSString> name, Ref<NSObject> property) {
  // Checked before either array grows, so a refused name leaves them equally long.
  checkNotNil(name, "name");
  _properties.addObject(std::move(property));
  _names.addObject(std::move(name));
}

Ref<NSMutableDictionary> ZVvParserCard::groupWithName(const Ref<NSString>& name) {
  // The map and the entry share one dictionary: after "item1.TEL", "ITEM1.URL" finds that same
  // group, still listed as "item1".
  Ref<NSMutableDictionary>& group = _groups[name];
  if (!group) {
    group = NSMutableDictionary::dictionary();
    addName(name, group);
  }
  return group;
}

Ref<NSString> ZVvParserCard::description() const {
  // The text decides how deep cards nest, so the walk keeps a stack of its own.
  struct Position {
    Ref<ZVvParserCard> card;
    NSUInteger index = 0;
  };
  std::vector<Position> path;
  const auto text = make<NSMutableString>();
  const auto enter = [&](const Ref<ZVvParserCard>& card) {
    text->appendFormat("%@ cardName = %@\npropertyCount = %u\n{\n", card->NSObject::description(),
                       card->cardName(), card->count());
    path.push_back({card});
  };

  enter(this);
  while (!path.empty()) {
    auto& [card, index] = path.back();
    if (index == card->count()) {
      path.pop_back();
      text->appendCharacters(path.empty() ? u"}" : u"}\n");
      continue;
    }
    text->appendFormat("\tname = %@ ; property = ", card->nameAtIndex(index));
    // The index moves on before `enter`, whose `push_back` may reallocate `path` and leave `card`
    // and `index` dangling. The parent later resumes after the child.
    const Ref<NSObject> entry = card->propertyAtIndex(index++);
    if (const auto child = cast<ZVvParserCard>(entry)) {
      enter(child);
    } else {
      text->appendFormat("%@\n", entry);
    }
  }
  return text;
}

}  // namespace zv
