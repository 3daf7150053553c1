#pragma once

/// \file
/// What rows share to prepare their work and to check it.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "Benchmarks/Support/Ratio.h"

namespace zv::bench {

inline constexpr std::size_t kMebibyte = std::size_t{1} << 20;
inline constexpr std::size_t kGibibyte = std::size_t{1} << 30;

/// Ends the run unless the work succeeded, since work that fails would only look fast.
inline void require(bool succeeded, const char* failure = "The measured operation failed") {
  if (!succeeded) throw std::runtime_error(failure);
}

/// A body that needs no set-up. The result of `operation` says whether it succeeded.
template <class Operation>
Body repeat(Operation operation) {
  return [=](benchmark::State& state) {
    for ([[maybe_unused]] auto iteration : state) require(static_cast<bool>(operation()));
  };
}

/// Turns an empty file into 1 GiB of zeros that take no room on the disk, and gives its path.
inline std::string growToGibibyte(std::string path) {
  std::filesystem::resize_file(path, kGibibyte);
  return path;
}

}  // namespace zv::bench
