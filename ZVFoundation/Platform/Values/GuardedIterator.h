#pragma once

#include <cstddef>
#include <iterator>

#include "ZVFoundation/Platform/Objects/NSException.h"

namespace zv {

/// Raises `NSGenericException` when a collection's count of changes has moved since a walk began.
inline void checkNotMutated(NSUInteger mutations, NSUInteger mutationsAtStart) {
  if (mutations == mutationsAtStart) return;
  NSException::raise(NSGenericException, "A collection was mutated while being enumerated.");
}

/// Walks a collection, and raises `NSGenericException` if the collection changes meanwhile.
/// Elements are handed out as owning values, so a change never leaves one dangling.
template <class Position>
class GuardedIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = std::iter_value_t<Position>;
  using difference_type = std::ptrdiff_t;
  using reference = value_type;
  using pointer = void;

  GuardedIterator() = default;
  GuardedIterator(Position position, const NSUInteger& mutations)
      : _position(position), _mutations(&mutations), _mutationsAtStart(mutations) {}

  value_type operator*() const {
    checkUnchanged();
    return *_position;
  }

  GuardedIterator& operator++() {
    checkUnchanged();
    ++_position;
    return *this;
  }
  void operator++(int) { ++*this; }

  bool operator==(const GuardedIterator& other) const { return _position == other._position; }

 private:
  void checkUnchanged() const { checkNotMutated(*_mutations, _mutationsAtStart); }

  Position _position{};
  const NSUInteger* _mutations = nullptr;
  NSUInteger _mutationsAtStart = 0;
};

}  // namespace zv
