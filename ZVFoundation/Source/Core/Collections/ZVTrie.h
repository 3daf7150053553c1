#pragma once

#include "ZVFoundation/Source/Core/Collections/ZVTrieNode.h"

namespace zv {

/// A set of strings that is searched by prefix, as for completing what a person types. Several
/// threads may read a trie that none of them changes.
class ZV_EXPORT ZVTrie : public NSObject {
 public:
  /// A nil or empty string fails an assertion, in both.
  void addString(const Ref<NSString>& string);
  /// True when the string was stored, and also when it only begins a stored one (which stays).
  bool removeString(const Ref<NSString>& string);

  /// The strings that begin with exactly these units, in case-insensitive order. A nil or empty
  /// prefix finds none.
  Ref<NSArray> findStringsWithPrefix(const Ref<NSString>& prefix) const;

  /// Writes the tree to the log, one line for each node.
  void log() const { _root->log(); }

 private:
  const Ref<ZVTrieNode> _root = make<ZVTrieNode>(u'\0');
};

}  // namespace zv
