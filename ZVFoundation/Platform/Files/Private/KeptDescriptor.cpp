#include "ZVFoundation/Platform/Files/Private/KeptDescriptor.h"

namespace zv {

bool keepIfStillTheFile(FileDescriptor& descriptor, const struct stat& opened) {
  struct stat now{};
  if (descriptor && fstat(descriptor.get(), &now) == 0 && now.st_dev == opened.st_dev &&
      now.st_ino == opened.st_ino) {
    return true;
  }
  descriptor.release();
  return false;
}

}  // namespace zv
