#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Owns an open file descriptor. An operation that fails leaves the reason in `errno`.
class ZV_EXPORT FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int number) : _number(number) {}
  FileDescriptor(FileDescriptor&& other) noexcept : _number(std::exchange(other._number, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(_number, other._number);
    return *this;
  }
  ~FileDescriptor();

  /// Takes the flags of `open(2)`, and adds `O_CLOEXEC`. A nil path names no file.
  static FileDescriptor open(const Ref<NSString>& path, int flags, mode_t mode = 0666);

  explicit operator bool() const { return _number >= 0; }
  int get() const { return _number; }

  /// Fills the buffer, and gives a smaller count only at the end of the file; nothing on failure.
  std::optional<std::size_t> read(void* buffer, std::size_t size) const;
  /// Writes all of `bytes`.
  bool write(std::string_view bytes) const;
  /// Closes now, to learn of a write that failed late. Is no cancellation point, nor is the
  /// destructor: a cancellation that is pending acts at the next one after them, once the descriptor
  /// is closed.
  bool close();
  /// Gives up the number without closing it: for one that may stand for someone else's file by now.
  int release() { return std::exchange(_number, -1); }

 private:
  int _number = -1;
};

}  // namespace zv
