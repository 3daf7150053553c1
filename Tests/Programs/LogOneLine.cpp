// Logs one line to its standard error, which it makes a regular file, the null device or a
// terminal, and prints the number of each system call that the line made, one a line. It counts
// them with a seccomp filter that hands every call of the logging thread to a thread of its own,
// which lets it go on. It ends with 4 when the kernel does not let it count.
// Usage: LogOneLine file|null|terminal

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Tests/Support/Environment.h"
#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/ZVFoundation.h"

using namespace zv;

namespace {

constexpr int kUsage = 2;
constexpr int kCannotCount = 4;

/// The call that marks where the counted calls begin and end; the library makes none of it.
constexpr long kMarker = SYS_getppid;

FileDescriptor openTarget(const std::string& kind, const test::ScratchFolder& folder) {
  if (kind == "file") return FileDescriptor::open(folder / "log", O_WRONLY | O_CREAT, 0600);
  if (kind == "null") return FileDescriptor::open("/dev/null", O_WRONLY);
  if (kind != "terminal") return {};
  // The terminal's own end holds what the line writes; nobody needs to read it.
  static const FileDescriptor terminal(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!terminal || grantpt(terminal.get()) != 0 || unlockpt(terminal.get()) != 0) return {};
  return FileDescriptor::open(ptsname(terminal.get()), O_WRONLY | O_NOCTTY);
}

/// Counts the calls of the thread that installs it, between two calls of `kMarker`. The counter
/// allocates nothing and takes no lock, as the counted thread may hold one while it waits.
class CallCounter {
 public:
  bool start() {
    std::thread([this] { answer(); }).detach();
    std::array<sock_filter, 1> notifyAll = {{BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF)}};
    const sock_fprog program{static_cast<unsigned short>(notifyAll.size()), notifyAll.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    const long listener =
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    _listener = static_cast<int>(listener);
    return listener >= 0;
  }

  template <class Body>
  void count(Body body) {
    syscall(kMarker);
    body();
    syscall(kMarker);
  }

  void print() const {
    for (int i = 0; i < _count; ++i) std::printf("%d\n", _calls[i]);
  }

 private:
  void answer() {
    while (_listener < 0) std::this_thread::yield();
    for (;;) {
      seccomp_notif call{};
      if (ioctl(_listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;
      if (call.data.nr == kMarker) {
        _isCounting = !_isCounting;
      } else if (_isCounting && _count < static_cast<int>(_calls.size())) {
        _calls[_count] = call.data.nr;
        _count = _count + 1;
      }
      seccomp_notif_resp goOn{call.id, 0, 0, SECCOMP_USER_NOTIF_FLAG_CONTINUE};
      ioctl(_listener, SECCOMP_IOCTL_NOTIF_SEND, &goOn);
    }
  }

  std::atomic<int> _listener = -1;
  bool _isCounting = false;
  std::array<int, 64> _calls{};
  std::atomic<int> _count = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return kUsage;
  const test::ScratchFolder folder;
  const FileDescriptor target = openTarget(argv[1], folder);
  if (!target || dup2(target.get(), STDERR_FILENO) < 0) return kUsage;
  // What a first line sets up once, such as the zone, is not the line's own cost.
  NSLog("%@", "first line");

  static CallCounter counter;
  if (!counter.start()) return kCannotCount;
  counter.count([] { NSLog("%@", "counted line"); });
  counter.print();
  // Whatever runs at exit, such as a sanitizer's leak check, which stops every thread, would wait
  // for the counter forever.
  std::fflush(stdout);
  _exit(0);
}
