#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <optional>
#include <vector>

namespace zv {

/// The kernel's numbers for this process's threads, oldest first; nothing when they cannot be read.
std::optional<std::vector<pid_t>> threadsOfOwnProcess();

/// The kernel's number for a thread that has not been joined; nothing once it has ended.
std::optional<pid_t> kernelIDOfThread(pthread_t thread);

/// True when the program or one of its libraries was loaded under exactly this path.
bool hasLoadedImage(const char* path);

}  // namespace zv
