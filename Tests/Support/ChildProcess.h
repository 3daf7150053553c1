#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zv::test {

/// A program that a test starts. It is ended with the object, or with the test's process.
class ChildProcess {
 public:
  struct Options {
    /// "NAME=value" entries, added to the test's own environment.
    std::vector<std::string> environment = {};
    std::string inputPath = "/dev/null";
    std::string outputPath = "/dev/null";
    std::string errorPath = "/dev/null";
  };

  /// The first argument is the program, looked up on the `PATH`.
  explicit ChildProcess(const std::vector<std::string>& arguments) : ChildProcess(arguments, Options{}) {}
  ChildProcess(const std::vector<std::string>& arguments, const Options& options);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { kill(); }

  pid_t pid() const { return _pid; }
  bool isRunning();
  /// The exit status, or 128 plus the signal that ended it; 127 when it could not be started.
  int wait();
  /// Ends the program and its children at once.
  void kill();

 private:
  bool reap(int options);

  pid_t _pid = -1;
  int _status = -1;
};

struct CommandResult {
  int status = 0;
  std::string output;
  std::string errors;
};

/// Runs a program to its end.
CommandResult runCommand(const std::vector<std::string>& arguments, const std::string& input = "",
                         const std::vector<std::string>& environment = {});

}  // namespace zv::test
