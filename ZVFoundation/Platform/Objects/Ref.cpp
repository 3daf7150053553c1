/*
 * Ends the life of counted objects and keeps weak handles from reaching a dead one. The last
 * release leads to `destroy`, which cuts the object off from its weak cell before deleting it, at
 * once or from a per-thread list when destructors nest too deep. The cell's mutex settles the race
 * between that and `share`.
 */
#include "ZVFoundation/Platform/Objects/Ref.h"

#include <vector>

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Objects/Weak.h"

namespace zv {
namespace {

/// Destructors nest this deep at most. Objects further down wait until the stack has unwound.
constexpr int kMaxDestructorDepth = 128;

struct Destruction {
  int depth = 0;
  std::vector<const RefCounted*>* postponed = nullptr;
};

constinit thread_local Destruction currentDestruction;

}  // namespace

RefCounted::~RefCounted() { detail::WeakCell::detach(*this); }

void RefCounted::destroy() const noexcept {
  // Must come before the count returns to 1, since `share` takes any count but 0 for a living
  // object.
  detail::WeakCell::detach(*this);
  // A destructor may hand out `this` for a moment without freeing the object twice.
  _shares.store(1, std::memory_order_relaxed);

  Destruction& destruction = currentDestruction;
  if (destruction.postponed) {
    destruction.postponed->push_back(this);
    return;
  }
  // In a chain of 1000 owners the first 128 nest, the 129th starts the list below, and the other
  // 871 pass through it one by one.
  if (destruction.depth < kMaxDestructorDepth) {
    ++destruction.depth;
    delete this;
    --destruction.depth;
    return;
  }
  std::vector<const RefCounted*> postponed{this};
  destruction.postponed = &postponed;
  while (!postponed.empty()) {
    const RefCounted* next = postponed.back();
    // Popped before the delete, whose destructors may push onto this same vector.
    postponed.pop_back();
    delete next;
  }
  destruction.postponed = nullptr;
}

namespace detail {

void raiseNilReceiver() {
  NSException::raise(NSInvalidArgumentException, "An object was needed, but is nil");
}

Ref<WeakCell> WeakCell::of(const RefCounted* object) {
  if (!object) return nullptr;
  WeakCell* cell = object->_weakCell.load(std::memory_order_acquire);
  if (cell) return cell;

  auto fresh = make<WeakCell>(object);
  fresh->retain();  // The object's own share, given up in `detach`.
  // On failure `cell` receives the winner's cell, and resetting the count drops the object's
  // share, so `fresh` frees itself on return.
  if (object->_weakCell.compare_exchange_strong(cell, fresh.get(), std::memory_order_acq_rel)) return fresh;
  fresh->_shares.store(1, std::memory_order_relaxed);  // Another thread was first.
  return cell;
}

void WeakCell::detach(const RefCounted& object) noexcept {
  WeakCell* cell = object._weakCell.load(std::memory_order_acquire);
  if (!cell) return;
  object._weakCell.store(nullptr, std::memory_order_relaxed);
  {
    const std::lock_guard lock(cell->_mutex);
    cell->_object = nullptr;
  }
  // Outside the lock, as this may free the cell and its mutex.
  cell->release();
}

RefCounted* WeakCell::share() noexcept {
  // While this is held, `detach` cannot finish, so the object's memory stays valid even if its
  // count is already 0.
  const std::lock_guard lock(_mutex);
  if (!_object) return nullptr;
  std::size_t shares = _object->_shares.load(std::memory_order_relaxed);
  while (shares != 0) {
    if (_object->_shares.compare_exchange_weak(shares, shares + 1, std::memory_order_acq_rel)) {
      return const_cast<RefCounted*>(_object);
    }
  }
  return nullptr;
}

}  // namespace detail

}  // namespace zv
