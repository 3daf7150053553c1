#include "ZVFoundation/Source/Core/Collections/ZVTrieNode.h"

#include "ZVFoundation/Platform/Objects/NSLog.h"

namespace zv {
namespace {

std::u16string_view pathOf(const Ref<NSString>& string, std::int32_t position) {
  if (!string || position < 0 || std::cmp_greater(position, string->length())) return {};
  return string->characters().substr(position);
}

}  // namespace

template <class Visitor>
void ZVTrieNode::walk(std::u16string_view prefix, Visitor visit) const {
  struct Level {
    const ZVTrieNode* node;
    std::size_t nextChild;
  };

  std::u16string path(prefix);
  std::vector<Level> levels{{this, 0}};
  visit(*this, path);
  while (!levels.empty()) {
    auto& [node, nextChild] = levels.back();
    if (nextChild == node->_children.size()) {
      levels.pop_back();
      continue;
    }
    const ZVTrieNode& next = *node->_children[nextChild++];
    path.resize(prefix.size() + levels.size());
    path.back() = next._key;
    visit(next, path);
    levels.push_back({&next, 0});
  }
}

void ZVTrieNode::addString(const Ref<NSString>& string, std::int32_t position) {
  const auto path = pathOf(string, position);
  if (path.empty()) return;
  ZVTrieNode* node = this;
  for (const unichar key : path) {
    ZVTrieNode* existing = node->child(key);
    node = existing ? existing : node->addChild(key);
  }
  node->_isWord = true;
}

Ref<ZVTrieNode> ZVTrieNode::findString(const Ref<NSString>& string, std::int32_t position) const {
  const auto path = pathOf(string, position);
  if (path.empty()) return nullptr;
  const ZVTrieNode* node = this;
  for (const unichar key : path) {
    node = node->child(key);
    if (!node) return nullptr;
  }
  return node;
}

bool ZVTrieNode::removeString(const Ref<NSString>& string, std::int32_t position) {
  const auto path = pathOf(string, position);
  if (path.empty()) return false;
  std::vector<ZVTrieNode*> nodes{this};
  for (const unichar key : path) {
    nodes.push_back(nodes.back()->child(key));
    if (!nodes.back()) return false;
  }

  nodes.back()->_isWord = false;
  while (nodes.back() != this && !nodes.back()->_isWord && nodes.back()->_children.empty()) {
    const unichar deadEnd = nodes.back()->_key;
    nodes.pop_back();
    nodes.back()->removeChild(deadEnd);
  }
  return true;
}

Ref<NSArray> ZVTrieNode::stringsWithPrefix(const Ref<NSString>& prefix) const {
  std::vector<Ref<NSString>> strings;
  walk(prefix->characters(), [&](const ZVTrieNode& node, const std::u16string& path) {
    if (node._isWord || node._children.empty()) strings.push_back(make<NSString>(path));
  });
  std::ranges::sort(strings, [](const Ref<NSString>& left, const Ref<NSString>& right) {
    return left->caseInsensitiveCompare(right) == NSOrderedAscending;
  });
  return make<NSArray>(
      NSArray::Storage(std::make_move_iterator(strings.begin()), std::make_move_iterator(strings.end())));
}

void ZVTrieNode::log() const {
  walk({}, [](const ZVTrieNode& node, const std::u16string& path) {
    NSLog("%@%@", std::u16string(path.size(), u'\t'), node.description());
  });
}

bool ZVTrieNode::isEqual(const Ref<NSObject>& other) const { return compare(other) == NSOrderedSame; }

NSComparisonResult ZVTrieNode::compare(const Ref<NSObject>& other) const {
  const auto node = cast<ZVTrieNode>(other);
  return node ? compareValues(_key, node->_key) : NSOrderedDescending;
}

Ref<NSString> ZVTrieNode::description() const {
  return NSString::stringWithFormat("%@ ('%c')", NSObject::description(), _key);
}

ZVTrieNode::Children::const_iterator ZVTrieNode::placeOf(unichar key) const {
  return std::ranges::lower_bound(_children, key, {}, [](const Ref<ZVTrieNode>& node) { return node->_key; });
}

ZVTrieNode* ZVTrieNode::child(unichar key) const {
  const auto place = placeOf(key);
  return place != _children.end() && (*place)->_key == key ? place->get() : nullptr;
}

ZVTrieNode* ZVTrieNode::addChild(unichar key) {
  return _children.insert(placeOf(key), make<ZVTrieNode>(key))->get();
}

void ZVTrieNode::removeChild(unichar key) {
  _children.erase(placeOf(key));
  if (_children.empty()) _children.shrink_to_fit();
}

}  // namespace zv
