#pragma once

#include <exception>
#include <string>

namespace zv {

/// For code that runs the host's work unattended and must log whatever leaves it, not only a
/// `std::exception`. Each may be called only while an exception is being handled, and the two that
/// describe it only once `isForcedUnwind` has said no.

/// True for the C library's forced unwind, with which `pthread_exit` or a cancellation ends the
/// thread, and for any other exception that is not of C++. A handler must throw such an exception
/// on: the C library ends the process when one is kept. (A handler of `abi::__forced_unwind&` would
/// bind a reference to no object.)
inline bool isForcedUnwind() noexcept { return !std::current_exception(); }

/// The name of the type of the exception being handled, such as "int".
std::string nameOfCurrentExceptionType();

/// The `what` of a `std::exception`, such as an `NSException`; for anything else, its type, as in
/// "An exception of type int".
std::string describeCurrentException();

}  // namespace zv
