#pragma once

#include <pthread.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>

namespace zv::test {

/// Work on a thread of its own, which a test may cancel, and wait for with a bound.
class CancellableWork {
 public:
  explicit CancellableWork(std::function<void()> work) : _state(std::make_shared<State>(std::move(work))) {
    auto* state = new std::shared_ptr<State>(_state);
    if (pthread_create(&_thread, nullptr, &CancellableWork::main, state) != 0) {
      delete state;
      throw std::runtime_error("No thread for the test");
    }
  }
  CancellableWork(const CancellableWork&) = delete;
  CancellableWork& operator=(const CancellableWork&) = delete;
  /// A thread that has not ended within the bound is left running, detached.
  ~CancellableWork() {
    if (!_hasEnded) pthread_detach(_thread);
  }

  void cancel() const { pthread_cancel(_thread); }
  /// Whether the thread has ended within `patience`.
  bool endsWithin(std::chrono::seconds patience) {
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += patience.count();
    _hasEnded = pthread_timedjoin_np(_thread, nullptr, &deadline) == 0;
    return _hasEnded;
  }
  bool hasReturned() const { return _state->hasReturned; }

 private:
  struct State {
    explicit State(std::function<void()> work) : work(std::move(work)) {}
    std::function<void()> work;
    bool hasReturned = false;
  };

  static void* main(void* state) {
    const std::unique_ptr<std::shared_ptr<State>> owner(static_cast<std::shared_ptr<State>*>(state));
    (*owner)->work();
    (*owner)->hasReturned = true;
    return nullptr;
  }

  std::shared_ptr<State> _state;
  pthread_t _thread{};
  bool _hasEnded = false;
};

}  // namespace zv::test
