/*
 * Gives a test process folders and environment settings of its own, and takes them away again on
 * exit or at the end of a scope. Temporary folders come from one helper and end in another that
 * copes with closed folders, whether they belong to the process or to a scoped object. Settings go
 * through a setter that reads null as unset, so a scoped variable can bring back a former absence
 * as well as a former value. The descriptor class notes device and inode at the start, to tell
 * later whether its number still means the same file.
 */
#include "Tests/Support/Environment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

fs::path makeUniqueFolder() {
  // mkdtemp writes the chosen name over the X's, so the path has to be a string that may be
  // changed.
  std::string path = fs::temp_directory_path() / "zv-XXXXXX";
  if (!mkdtemp(path.data())) throw std::system_error(errno, std::generic_category(), path);
  // Resolved, so that the path has no symbolic links even where the temporary folder is itself
  // reached through one.
  return fs::canonical(path);
}

/// Also removes the folders that a test has closed to itself.
void removeTree(const fs::path& root) {
  std::error_code ignored;
  fs::remove_all(root, ignored);
  for (fs::recursive_directory_iterator entry(root, ignored), end; entry != end; entry.increment(ignored)) {
    // The rights come back before the increment that would open the folder, so the walk also
    // reaches closed folders inside closed ones. The status is that of the link itself, which
    // leaves the target of a link alone.
    if (fs::is_directory(entry->symlink_status(ignored)))
      fs::permissions(*entry, fs::perms::owner_all, ignored);
  }
  fs::remove_all(root, ignored);
}

void setOrUnset(const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); }

}  // namespace

void enterPrivateEnvironment() {
  // Static because the exit handler captures nothing. As the folder's path is constructed before
  // the handler is registered, the handler runs before the path is destroyed.
  static const fs::path root = makeUniqueFolder();
  static const pid_t owner = getpid();
  std::atexit([] {
    // A forked child inherits the handler, and its exit must not delete the folder that the parent
    // still uses.
    if (getpid() == owner) removeTree(root);
  });
  // A server that a test starts as root may give up its rights, and must still reach its files.
  fs::permissions(root, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);

  const std::pair<const char*, const char*> folders[] = {
      {"HOME", "home"},
      {"XDG_CONFIG_HOME", "config"},
      {"XDG_DATA_HOME", "data"},
      {"XDG_CACHE_HOME", "cache"},
      {"XDG_STATE_HOME", "state"},
      {"XDG_CONFIG_DIRS", "etc"},
      {"XDG_RUNTIME_DIR", "run"},
      {"TMPDIR", "tmp"},
  };
  // The root was made under the former TMPDIR. From here on, temp_directory_path gives the "tmp"
  // inside it, so later scratch folders go with the root.
  for (const auto& [variable, name] : folders) {
    fs::create_directory(root / name);
    setOrUnset(variable, (root / name).c_str());
  }
  // The XDG rules want the runtime folder open to its owner alone, whatever the umask has left.
  fs::permissions(root / "run", fs::perms::owner_all);

  for (const char* variable :
       {"LANGUAGE", "LC_ALL",     "LC_COLLATE",      "LC_CTYPE",   "LC_MESSAGES", "LC_NUMERIC", "LC_TIME",
        "TZDIR",    "DISPLAY",    "WAYLAND_DISPLAY", "http_proxy", "https_proxy", "ftp_proxy",  "all_proxy",
        "no_proxy", "HTTP_PROXY", "HTTPS_PROXY",     "FTP_PROXY",  "ALL_PROXY",   "NO_PROXY"}) {
    unsetenv(variable);
  }
  // Left unset, the buses would be looked for in their usual places, where the person's own are.
  const std::string noBus = "unix:path=" + (root / "no-bus").native();
  setOrUnset("DBUS_SESSION_BUS_ADDRESS", noBus.c_str());
  setOrUnset("DBUS_SYSTEM_BUS_ADDRESS", noBus.c_str());
  setOrUnset("LANG", "C.UTF-8");
  setOrUnset("TZ", "UTC");
  // Makes the C library take up the new TZ at once.
  tzset();
}

ScopedVariable::ScopedVariable(std::string name, const char* value) : _name(std::move(name)) {
  // Copied before the variable is set, since setenv may invalidate the pointer that getenv gave.
  if (const char* previous = std::getenv(_name.c_str())) _previous = previous;
  setOrUnset(_name.c_str(), value);
}

ScopedVariable::~ScopedVariable() { setOrUnset(_name.c_str(), _previous ? _previous->c_str() : nullptr); }

ScratchFolder::ScratchFolder() : _path(makeUniqueFolder()) {}

ScratchFolder::~ScratchFolder() { removeTree(_path); }

std::string ScratchFolder::write(std::string_view name, std::string_view content) const {
  const fs::path file = _path / name;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

std::string contentsOfFile(const std::string& path) {
  std::ostringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  return std::move(content).str();
}

std::string sourcePath(std::string_view relativePath) { return fs::path(ZV_SOURCE_DIR) / relativePath; }

std::string testProgram(std::string_view name) { return fs::path(ZV_PROGRAMS_DIR) / name; }

HostsDescriptor::HostsDescriptor(int number) : _number(number) {
  struct stat status{};
  if (fstat(number, &status) == 0) {
    _device = status.st_dev;
    _inode = status.st_ino;
  }
}

HostsDescriptor::~HostsDescriptor() { close(_number); }

bool HostsDescriptor::takeNumberOf(int number) { return close(number) == 0 && moveTo(number); }

bool HostsDescriptor::takeNumberWhetherOpenOrNot(int number) {
  return (close(number) == 0 || errno == EBADF) && moveTo(number);
}

bool HostsDescriptor::moveTo(int number) {
  if (_number == number) return true;
  // Never over a number that another thread has been given meanwhile.
  const int moved = fcntl(_number, F_DUPFD_CLOEXEC, number);
  // The call gives the lowest free number that is not below the one asked for. If 7 is asked for
  // but in use, it may give 8, which is closed again and counts as failure.
  if (moved != number) {
    if (moved >= 0) close(moved);
    return false;
  }
  // The old number is closed only now that the new one exists, so the file stays open throughout.
  close(std::exchange(_number, number));
  return true;
}

bool HostsDescriptor::isStillOpen() const {
  struct stat status{};
  // A number that was closed and given to another file passes fstat, but differs in device or
  // inode.
  return fstat(_number, &status) == 0 && status.st_dev == _device && status.st_ino == _inode;
}

}  // namespace zv::test
