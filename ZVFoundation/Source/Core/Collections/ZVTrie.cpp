#include "ZVFoundation/Source/Core/Collections/ZVTrie.h"

namespace zv {

void ZVTrie::addString(const Ref<NSString>& string) {
  NSAssert(string && string->length() > 0, "Invalid string passed to ZVTrie:addString");
  _root->addString(string, 0);
}

bool ZVTrie::removeString(const Ref<NSString>& string) {
  NSAssert(string && string->length() > 0, "Invalid string passed to ZVTrie:removeString");
  return _root->removeString(string, 0);
}

Ref<NSArray> ZVTrie::findStringsWithPrefix(const Ref<NSString>& prefix) const {
  const auto node = _root->findString(prefix, 0);
  return node ? node->stringsWithPrefix(prefix) : NSArray::array();
}

}  // namespace zv
