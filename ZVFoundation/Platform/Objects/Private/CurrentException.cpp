#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"

#include <cxxabi.h>

#include <exception>

#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

std::string describeCurrentException() {
  // A foreign exception has no C++ type to look up: what lies before it is not C++'s record of one.
  if (isForeignException()) return "A foreign exception, raised outside C++";
  try {
    throw;
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return "An exception of type " + (type ? nameOfClass(*type) : std::string("unknown"));
  }
}

void logThreadEndedInside(const char* call) noexcept {
  NSLog(
      "The thread was ended (by pthread_exit or a cancellation) inside %s, which cannot be left that way; "
      "the process ends.",
      call);
}

}  // namespace zv
