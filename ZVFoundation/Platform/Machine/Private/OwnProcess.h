#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace zv {

/// The kernel's numbers for this process's threads, oldest first; nothing when they cannot be read.
std::optional<std::vector<pid_t>> threadsOfOwnProcess();

/// The kernel's number for a thread that has not been joined; nothing once it has ended.
std::optional<pid_t> kernelIDOfThread(pthread_t thread);

/// The paths under which the program and its libraries were loaded.
std::vector<std::string> loadedImagePaths();

}  // namespace zv
