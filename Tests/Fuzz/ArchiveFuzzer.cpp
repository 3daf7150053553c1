// Whatever is read from an archive can be described, and archived and read again.

#include <cstdlib>

#include "ZVFoundation/Platform/Formats/NSCoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zv;

  const auto root = NSUnarchiver::unarchiveObjectWithData(NSData::dataWithBytes(bytes, size));
  if (!root) return 0;
  if (!root->description() ||
      !NSUnarchiver::unarchiveObjectWithData(NSArchiver::archivedDataWithRootObject(root)))
    std::abort();
  return 0;
}
