/*
 * Gives any bytes to `readZonePeriods` and aborts when a name reaches outside them or contains a
 * NUL.
 */
#include <cstdlib>

#include "ZVFoundation/Source/Dates/Private/ZoneData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view data(reinterpret_cast<const char*>(bytes), size);
  const auto periods = zv::readZonePeriods(data);
  for (const auto& period : periods) {
    const std::string_view name = period.abbreviation;
    const bool liesInData = name.data() >= data.data() && name.data() + name.size() <= data.data() + size;
    if (!liesInData || name.find('\0') != std::string_view::npos) std::abort();
    // Only a period that stands alone may lack a start.
    if (!period.start && periods.size() > 1) std::abort();
  }
  return 0;
}
