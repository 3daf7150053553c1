#pragma once

#include <filesystem>
#include <string>

namespace zv::test {

/// Gives the calling thread a mount namespace of its own, so that a mount that it makes is seen
/// nowhere else; why it could not be given, or empty.
std::string enterOwnMounts();

/// Mounts `what`, a folder or a file, at `place`, which may be `what` itself, for as long as it
/// lives; read-only unless `isWritable`. The caller has given its thread a mount namespace of its
/// own. Throws `std::system_error` when it cannot be mounted.
class BindMount {
 public:
  BindMount(const std::filesystem::path& what, std::filesystem::path place, bool isWritable = false);
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;
  ~BindMount();

 private:
  std::filesystem::path _place;
};

}  // namespace zv::test
