#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

namespace zv::test {

/// Lowers one of the process's limits for as long as it lives.
template <auto Resource>
class ScopedLimit {
 public:
  explicit ScopedLimit(rlim_t value) {
    getrlimit(Resource, &_previous);
    const rlimit lowered{value, _previous.rlim_max};
    // A test that waits for the limit would otherwise use up the whole machine.
    if (setrlimit(Resource, &lowered) != 0) std::abort();
  }
  ScopedLimit(const ScopedLimit&) = delete;
  ScopedLimit& operator=(const ScopedLimit&) = delete;
  ~ScopedLimit() { setrlimit(Resource, &_previous); }

 private:
  rlimit _previous{};
};

/// Makes writes beyond the given size of file fail, as a full disk would.
class FileSizeLimit : ScopedLimit<RLIMIT_FSIZE> {
 public:
  using ScopedLimit::ScopedLimit;
  ~FileSizeLimit() { std::signal(SIGXFSZ, _handler); }

 private:
  void (*_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
};

/// Makes allocations fail once `spareBytes` more are in use. A sanitizer does not survive it.
class MemoryLimit : ScopedLimit<RLIMIT_AS> {
 public:
  explicit MemoryLimit(rlim_t spareBytes) : ScopedLimit(bytesInUse() + spareBytes) {}

 private:
  static rlim_t bytesInUse() {
    rlim_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * getpagesize();
  }
};

}  // namespace zv::test
