/*
 * Times `stringWithFormat` beside `snprintf` on the same formats and values, once for reals and
 * once for integers. `formatting` supplies the timed loop, and the callable given to it formats
 * one pair and returns the length, which must not be zero.
 */
#include <array>
#include <cstdio>

#include "Benchmarks/Support/SetUp.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

/// Formats a few values of each kind in turn, so that no result can be kept from the last.
template <class T, std::size_t Count>
bench::Body formatting(const std::array<T, Count>& values, auto format) {
  // Both captures are copies, because the returned body outlives this call's arguments.
  return [values, format](benchmark::State& state) {
    std::size_t next = 0;
    for ([[maybe_unused]] auto iteration : state) {
      const T& first = values[next];
      // The second index wraps, so six values give six pairs, the last being values 5 and 0,
      // before the cycle repeats.
      const T& second = values[(next + 1) % Count];
      next = (next + 1) % Count;
      bench::require(format(first, second) > 0);
    }
  };
}

constexpr std::array kReals{3.14159265, -0.0001234, 6.02214076e23, 42.0, -1.5e-300, 2.718281828};
// The second of a pair is printed in hexadecimal, where a negative value fills 16 digits: 42 and
// -7 give "42 fffffffffffffff9", 19 characters.
constexpr std::array kIntegers{42L, -7L, 1'000'000'007L, 0L, -9'223'372'036'854'775'807L, 65'535L};

std::size_t printed(const char* format, auto first, auto second) {
  // The longest real, 6.02214076e23, takes 28 characters under "%.3f", so 128 bytes hold either
  // format without cutting it.
  std::array<char, 128> buffer{};
  const int length = std::snprintf(buffer.data(), buffer.size(), format, first, second);
  benchmark::DoNotOptimize(buffer);
  return static_cast<std::size_t>(length);
}

const bench::Ratio kReal("Format: stringWithFormat(\"%.3f %g\") / snprintf of the same", 2.75,
                         formatting(kReals,
                                    [](double first, double second) {
                                      return NSString::stringWithFormat("%.3f %g", first, second)->length();
                                    }),
                         formatting(kReals, [](double first, double second) {
                           return printed("%.3f %g", first, second);
                         }));

const bench::Ratio kInteger(
    "Format: stringWithFormat(\"%ld %lx\") / snprintf of the same", 7,
    formatting(kIntegers,
               [](long first, long second) {
                 return NSString::stringWithFormat("%ld %lx", first, second)->length();
               }),
    formatting(kIntegers, [](long first, long second) { return printed("%ld %lx", first, second); }));

}  // namespace
}  // namespace zv
