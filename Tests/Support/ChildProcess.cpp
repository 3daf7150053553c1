#include "Tests/Support/ChildProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <system_error>

#include "Tests/Support/Environment.h"

namespace zv::test {
namespace {

constexpr int kCouldNotStart = 127;
constexpr int kEndedBySignal = 128;

std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& string : strings) pointers.push_back(const_cast<char*>(string.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> environmentWith(std::vector<std::string> entries) {
  const std::size_t added = entries.size();
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text = *entry;
    const auto replacesIt = [&](const std::string& other) {
      return other.starts_with(text.substr(0, text.find('=') + 1));
    };
    if (std::none_of(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(added), replacesIt))
      entries.emplace_back(text);
  }
  return entries;
}

void redirect(int descriptor, const std::string& path, int flags) {
  const int file = open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (file < 0 || dup2(file, descriptor) < 0) _exit(kCouldNotStart);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const Options& options) {
  const std::vector<std::string> environment = environmentWith(options.environment);
  const std::vector<char*> argv = pointersTo(arguments);
  const std::vector<char*> envp = pointersTo(environment);

  _pid = fork();
  if (_pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  setpgid(_pid, _pid);  // In both processes, so that the group exists whichever runs first.
  if (_pid > 0) return;

  prctl(PR_SET_PDEATHSIG, SIGKILL);
  redirect(STDIN_FILENO, options.inputPath, O_RDONLY);
  redirect(STDOUT_FILENO, options.outputPath, O_WRONLY | O_CREAT | O_APPEND);
  redirect(STDERR_FILENO, options.errorPath, O_WRONLY | O_CREAT | O_APPEND);
  execvpe(argv.front(), argv.data(), envp.data());
  _exit(kCouldNotStart);
}

bool ChildProcess::reap(int options) {
  int status = 0;
  if (_status < 0 && TEMP_FAILURE_RETRY(waitpid(_pid, &status, options)) == _pid) {
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : kEndedBySignal + WTERMSIG(status);
  }
  return _status >= 0;
}

bool ChildProcess::isRunning() { return !reap(WNOHANG); }

int ChildProcess::wait() {
  reap(0);
  return _status;
}

void ChildProcess::kill() {
  if (_status >= 0) return;  // Its number may belong to another process by now.
  ::kill(-_pid, SIGKILL);
  wait();
}

CommandResult runCommand(const std::vector<std::string>& arguments, const std::string& input,
                         const std::vector<std::string>& environment) {
  const ScratchFolder folder;
  const int status = ChildProcess(arguments, {environment, folder.write("input", input), folder / "output",
                                              folder / "errors"})
                         .wait();
  return {status, contentsOfFile(folder / "output"), contentsOfFile(folder / "errors")};
}

}  // namespace zv::test
