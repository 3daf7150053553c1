// Whatever is read as a property list and can be written again must then stay as it is.

#include <cstdlib>

#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zv;
  using Lists = NSPropertyListSerialization;

  Ref<NSError> error;
  const auto list =
      Lists::propertyListFromData(NSData::dataWithBytes(bytes, size), NSPropertyListImmutable, &error);
  if (!list == !error) std::abort();
  const Ref<NSData> written = Lists::dataFromPropertyList(list);
  if (written && !written->isEqual(Lists::dataFromPropertyList(Lists::propertyListFromData(written))))
    std::abort();
  return 0;
}
