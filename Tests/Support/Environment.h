#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv::test {

/// Gives the process a home, XDG folders and a `TMPDIR` of its own, the C.UTF-8 locale, the zone
/// UTC, and no proxies or session bus. All of it is removed when the process exits.
void enterPrivateEnvironment();

/// Sets an environment variable, or unsets it for a null value, for as long as it lives.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const char* value);
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable();

 private:
  std::string _name;
  std::optional<std::string> _previous;
};

/// A new, empty folder that is removed with all that is in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  std::string path() const { return _path; }
  /// The path of something inside the folder.
  std::string operator/(std::string_view name) const { return _path / name; }
  /// Writes a file, making the folders that lead to it, and gives its path.
  std::string write(std::string_view name, std::string_view content = "") const;

 private:
  std::filesystem::path _path;
};

/// Empty when the file cannot be read.
std::string contentsOfFile(const std::string& path);

/// A file of the source tree, such as "Tests/Support/Fixtures/card.vcf".
std::string sourcePath(std::string_view relativePath);

/// The program built from "Tests/Programs/<name>.cpp".
std::string testProgram(std::string_view name);

/// A descriptor of the host's that the library has never seen.
class HostsDescriptor {
 public:
  /// Takes `number` over.
  explicit HostsDescriptor(int number);
  HostsDescriptor(const HostsDescriptor&) = delete;
  HostsDescriptor& operator=(const HostsDescriptor&) = delete;
  ~HostsDescriptor();

  /// Does what a host that closes every descriptor from 3 up does to `number`, one that the library
  /// keeps, and then moves this one to that number, as a host's next open would give it. False
  /// when either fails.
  bool takeNumberOf(int number);
  /// The same, for a number that the library should have closed by then: one that is no longer open
  /// is taken while it is free. False when it is neither open nor free.
  bool takeNumberWhetherOpenOrNot(int number);
  int number() const { return _number; }
  /// Whether the number still stands for what it stood for when this was made.
  bool isStillOpen() const;

 private:
  bool moveTo(int number);

  int _number;
  dev_t _device = 0;
  ino_t _inode = 0;
};

}  // namespace zv::test
