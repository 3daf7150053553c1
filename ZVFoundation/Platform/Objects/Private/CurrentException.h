#pragma once

#include <cxxabi.h>

#include <exception>
#include <string>
#include <type_traits>

namespace zv {

/// For code that runs the host's work unattended and must handle whatever leaves it, not only a
/// `std::exception`: an exception of another language's runtime too (a foreign exception), which C++
/// can catch with `catch (...)` alone and can neither name nor keep.

/// Runs `work` and gives its result. Any exception that leaves it is handled by `handle`, called
/// inside the handler, and `handle`'s result is given instead; `handle` may throw one of its own. A
/// foreign exception is freed once `handle` is done with it. The one exception that is not handled is
/// the C library's forced unwind, with which `pthread_exit` or a cancellation ends the thread:
/// `beforeThreadEnds` is called, and the unwind goes on, since the C library ends the process when a
/// handler keeps one.
template <class Work, class Handle, class BeforeThreadEnds = void (*)()>
// A forced unwind is no object of C++, so the reference of its handler binds to none, as it must.
// The check is made where the handler ends up, so inlined into a caller it would be made again.
__attribute__((no_sanitize("null"), noinline)) std::invoke_result_t<Work&> handlingExceptions(
    Work&& work, Handle&& handle, BeforeThreadEnds&& beforeThreadEnds = [] {}) {
  try {
    return work();
  } catch (abi::__forced_unwind&) {
    beforeThreadEnds();
    throw;
  } catch (...) {
    return handle();
  }
}

/// Logs that the thread was ended inside `call`, which cannot be left that way, and that the process ends.
void logThreadEndedInside(const char* call) noexcept;

/// As `handlingExceptions`, for work inside a call that nothing may leave: a `noexcept` function, or a
/// callback that must return to the C library that made it; `handle` must not throw. A forced unwind
/// can neither go on from there (at a `noexcept` frame it ends the process, and through a C library's
/// frames it would leave that library half way) nor stop there (the C library ends the process when a
/// handler keeps one). So the log says which `call` the thread was ended inside, and the process ends
/// as the handler does.
template <class Work, class Handle>
__attribute__((no_sanitize("null"), noinline)) std::invoke_result_t<Work&> handlingExceptionsInside(
    const char* call, Work&& work, Handle&& handle) noexcept {
  try {
    return work();
  } catch (abi::__forced_unwind&) {
    // Nothing that cannot return is called here: the address sanitizer, which does not see a forced
    // unwind, would then take the marks of the frames that it skipped for those of the frames below.
    logThreadEndedInside(call);
    return std::invoke_result_t<Work&>();
  } catch (...) {
    return handle();
  }
}

/// True when the exception being handled is a foreign exception, which has no `std::exception_ptr`
/// (and no C++ type to read) since C++ cannot keep it. Only for a handler that a forced unwind, which
/// has none either, cannot reach, as `handle` above.
inline bool isForeignException() noexcept { return !std::current_exception(); }

/// The `what` of a `std::exception`, such as an `NSException`; for any other exception of C++, its
/// type, as in "An exception of type int"; for a foreign exception, "A foreign exception, raised
/// outside C++". Only for a handler that a forced unwind cannot reach.
std::string describeCurrentException();

}  // namespace zv
