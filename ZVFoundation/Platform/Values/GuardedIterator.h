#pragma once

#include <cstddef>
#include <iterator>

#include "ZVFoundation/Platform/Objects/NSException.h"

namespace zv {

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
  void checkUnchanged() const {
    if (*_mutations != _mutationsAtStart) {
      NSException::raise(NSGenericException, "A collection was mutated while being enumerated.");
    }
  }

  Position _position{};
  const NSUInteger* _mutations = nullptr;
  NSUInteger _mutationsAtStart = 0;
};

}  // namespace zv
