/*
 * Answers questions about the running process from the C library on each call, through one shared
 * object.
 */
#include "ZVFoundation/Platform/Machine/NSProcessInfo.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "ZVFoundation/Platform/Objects/Immortal.h"

namespace zv {

NSProcessInfo& NSProcessInfo::processInfo() {
  static Immortal<NSProcessInfo> info;
  return *info;
}

Ref<NSString> NSProcessInfo::processName() const { return program_invocation_short_name; }

int NSProcessInfo::processIdentifier() const { return getpid(); }

Ref<NSString> NSProcessInfo::environmentVariable(const char* name) const {
  // std::getenv must not be given a null pointer, so a null name never gets that far.
  const char* value = name ? std::getenv(name) : nullptr;
  return value && *value ? NSString::stringWithFileSystemBytes(value) : nullptr;
}

}  // namespace zv
