/*
 * Reads any bytes as an ISO 8601 text, once into components and once into a date, and aborts when
 * a date comes without components or is not finite.
 */
#include <cmath>
#include <cstdlib>

#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Source/Dates/NSDate+ZVExtensions.h"
#include "ZVFoundation/Source/Dates/NSDateComponents+ZVExtensions.h"

namespace {

struct SilentLog : zv::LogSink {
  void write(const zv::Ref<zv::NSString>&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zv;
  // Lasts to the end of the call, so both readers run with the log silenced.
  const ScopedService<LogSink> silence(make<SilentLog>());
  const Ref<NSString> text = std::string_view(reinterpret_cast<const char*>(bytes), size);

  const auto components = initWithISO8601DateString(text);
  const auto date = dateWithISO8601DateString<NSCalendarDate>(text);
  if (date && (!components || !std::isfinite(date->timeIntervalSince1970()))) std::abort();
  return 0;
}
