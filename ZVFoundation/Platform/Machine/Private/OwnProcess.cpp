#include "ZVFoundation/Platform/Machine/Private/OwnProcess.h"

#include <link.h>
#include <sys/auxv.h>

#include <cstring>

#include "ZVFoundation/Platform/Files/NSFileManager.h"

namespace zv {

std::optional<std::vector<pid_t>> threadsOfOwnProcess() {
  const Ref<NSArray> names = NSFileManager::defaultManager().contentsOfDirectoryAtPath("/proc/self/task");
  if (!names) return std::nullopt;
  std::vector<pid_t> threads;
  for (const auto& name : names) threads.push_back(cast<NSString>(name)->intValue());
  return threads;
}

std::optional<pid_t> kernelIDOfThread(pthread_t thread) {
  // The C library does not tell the number, but the kernel defines a thread's CPU clock as the
  // complement of it above three bits of flags.
  constexpr int kFlagBits = 3;
  clockid_t clock = 0;
  if (pthread_getcpuclockid(thread, &clock) != 0) return std::nullopt;
  return ~(clock >> kFlagBits);
}

bool hasLoadedImage(const char* path) {
  const auto matches = [](dl_phdr_info* image, std::size_t, void* wanted) noexcept -> int {
    // The program itself is listed without a name.
    const char* name =
        *image->dlpi_name ? image->dlpi_name : reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    return name && std::strcmp(name, *static_cast<const char**>(wanted)) == 0;
  };
  return dl_iterate_phdr(matches, static_cast<void*>(&path)) != 0;
}

}  // namespace zv
