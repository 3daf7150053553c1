#pragma once

#include <string>

namespace zv {

/// For code that runs the host's work unattended and must log whatever leaves it, not only a
/// `std::exception`. Both may be called only while an exception is being handled.

/// The name of the type of the exception being handled, such as "int".
std::string nameOfCurrentExceptionType();

/// The `what` of a `std::exception`, such as an `NSException`; for anything else, its type, as in
/// "An exception of type int".
std::string describeCurrentException();

}  // namespace zv
