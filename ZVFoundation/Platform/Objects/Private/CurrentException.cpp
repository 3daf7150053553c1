#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"

#include <cxxabi.h>

#include <exception>

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

std::string nameOfCurrentExceptionType() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  return type ? nameOfClass(*type) : "unknown";
}

std::string describeCurrentException() {
  try {
    throw;
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "An exception of type " + nameOfCurrentExceptionType();
  }
}

}  // namespace zv
