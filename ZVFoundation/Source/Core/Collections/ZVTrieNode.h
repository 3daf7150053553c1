#pragma once

#include <vector>

#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// One UTF-16 unit on a path through a `ZVTrie`. No operation recurses, so a string may be of any
/// length. Nodes are equal, and ordered, by their keys alone.
class ZV_EXPORT ZVTrieNode : public NSObject {
 public:
  explicit ZVTrieNode(unichar key) : _key(key) {}

  /// \name Paths below this node
  /// The path is the part of `string` from `position` on. Nil, and a position outside the string,
  /// give a path that is neither added nor found.
  /// @{
  void addString(const Ref<NSString>& string, std::int32_t position);
  /// The node at the end of the path, or nil.
  Ref<ZVTrieNode> findString(const Ref<NSString>& string, std::int32_t position) const;
  /// True when the path exists, whether or not a string ended there.
  bool removeString(const Ref<NSString>& string, std::int32_t position);
  /// @}

  /// The strings that end at or below this node, for which `prefix` stands, in case-insensitive order.
  Ref<NSArray> stringsWithPrefix(const Ref<NSString>& prefix) const;

  /// Writes a line for this node and for each one below it, indented by a tab for each level.
  void log() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override { return _key; }
  /// Descending when `other` is nil or no node.
  NSComparisonResult compare(const Ref<NSObject>& other) const override;
  Ref<NSString> description() const override;

 private:
  using Children = std::vector<Ref<ZVTrieNode>>;

  /// Where the child with this key is, or belongs.
  Children::const_iterator placeOf(unichar key) const;
  ZVTrieNode* child(unichar key) const;
  ZVTrieNode* addChild(unichar key);
  void removeChild(unichar key);

  /// Calls `visit(node, path)` for this node and all below it, each before its children. The path
  /// is `prefix` followed by the keys on the way down.
  template <class Visitor>
  void walk(std::u16string_view prefix, Visitor visit) const;

  const unichar _key;
  /// In the order of their keys.
  Children _children;
  bool _isWord = false;
};

}  // namespace zv
