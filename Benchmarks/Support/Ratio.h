#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace zv::bench {

using Body = std::function<void(benchmark::State&)>;

/// Each side of a row is measured this often, in turns, and its best time counts.
inline constexpr int kRounds = 5;

/// One row of the table: the time of an iteration of `subject` over that of `floor`, measured in
/// turns within one run, beside the most that it may be. Define one at namespace scope. A row whose
/// subject a busy machine slows more than its floor takes more `rounds`, so that its best time is
/// likelier to be one of a quiet moment.
struct Ratio {
  Ratio(std::string label, double target, Body subject, Body floor, int rounds = kRounds);
};

/// A row for a figure that is not a time, such as added memory.
struct Figure {
  Figure(std::string label, std::string unit, double limit, std::function<double()> measure);
};

/// Thrown by a row's `measure` where this machine cannot give what the row needs: the row says why
/// in its line, and counts as not met.
struct NotMeasured : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The best time of an iteration of `subject` over that of `floor`, as a `Ratio` measures it, for a
/// `Figure` that must prepare what both share.
double ratioOf(const Body& subject, const Body& floor, int rounds = kRounds);

/// How far, in MiB, the process's resident memory rises at its peak while `body` runs.
double addedMemory(const std::function<void()>& body);

}  // namespace zv::bench
