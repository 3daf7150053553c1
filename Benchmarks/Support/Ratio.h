#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace zv::bench {

using Body = std::function<void(benchmark::State&)>;

/// One row of the table: the time of an iteration of `subject` over that of `floor`, measured in
/// turns within one run, beside the most that it may be. Define one at namespace scope.
struct Ratio {
  Ratio(std::string label, double target, Body subject, Body floor);
};

/// A row for a figure that is not a time, such as added memory.
struct Figure {
  Figure(std::string label, std::string unit, double limit, std::function<double()> measure);
};

/// How far, in MiB, the process's resident memory rises at its peak while `body` runs.
double addedMemory(const std::function<void()>& body);

}  // namespace zv::bench
