/*
 * Keeps the rows that objects at namespace scope register, then measures them and prints each
 * figure beside its limit. The constructors only store closures; `main` enters the private
 * environment before it calls any of them, and takes just the rows whose label contains its first
 * argument. A ratio runs each body as the sole registered benchmark, with a reporter that keeps
 * the time instead of printing it. Added memory is read from the kernel's account of this process.
 */
#include "Benchmarks/Support/Ratio.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "Tests/Support/Environment.h"

namespace zv::bench {
namespace {

constexpr double kSecondsPerRound = 0.1;

struct Row {
  std::string label;
  std::string unit;
  double limit;
  std::function<double()> measure;
};

// A local static is made on first use, so constructors in other translation units can add rows
// whatever the order of initialisation.
std::vector<Row>& rows() {
  static std::vector<Row> all;
  return all;
}

class TimeReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    const Run& run = runs.front();
    if (run.error_occurred) throw std::runtime_error(run.error_message);
    // The accumulated time covers all iterations: 0.1 s over 50 of them gives 0.002 s.
    seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
  }

  double seconds = NAN;
};

double secondsPerIteration(const Body& body) {
  // Wall-clock time also counts waiting and the work of other threads, which processor time of the
  // calling thread would leave out.
  benchmark::RegisterBenchmark("row", body)->UseRealTime()->MinTime(kSecondsPerRound);
  TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter, "row");
  // Without this, the body would run again in each later measurement.
  benchmark::ClearRegisteredBenchmarks();
  return reporter.seconds;
}

double statusInMiB(const std::string& field) {
  const std::string status = test::contentsOfFile("/proc/self/status");
  // `stod` skips the blanks after the field's name and stops before the unit: "2048 kB" gives 2.
  return std::stod(status.substr(status.find(field) + field.size())) / 1024;
}

}  // namespace

double ratioOf(const Body& subject, const Body& floor, int rounds) {
  double bestSubject = INFINITY;
  double bestFloor = INFINITY;
  for (int round = 0; round < rounds; ++round) {
    bestFloor = std::min(bestFloor, secondsPerIteration(floor));
    bestSubject = std::min(bestSubject, secondsPerIteration(subject));
  }
  // The two best times may come from different rounds: 6 and 4 ms over 3 and 2 ms gives 2.
  return bestSubject / bestFloor;
}

Ratio::Ratio(std::string label, double target, Body subject, Body floor, int rounds) {
  rows().push_back(
      {std::move(label), "x", target, [subject = std::move(subject), floor = std::move(floor), rounds] {
         return ratioOf(subject, floor, rounds);
       }});
}

Figure::Figure(std::string label, std::string unit, double limit, std::function<double()> measure) {
  rows().push_back({std::move(label), std::move(unit), limit, std::move(measure)});
}

double addedMemory(const std::function<void()>& body) {
  malloc_trim(0);  // Memory that earlier rows have freed would hide what `body` takes.
  // The temporary stream closes at the end of this statement, so the reset is written before
  // `before` is read.
  std::ofstream("/proc/self/clear_refs") << "5";  // Resets the peak.
  const double before = statusInMiB("VmRSS:");
  body();
  return statusInMiB("VmHWM:") - before;
}

}  // namespace zv::bench

int main(int argc, char** argv) {
  zv::test::enterPrivateEnvironment();
  const std::string wanted = argc > 1 ? argv[1] : "";
  // Hides the label filter from the library, which would otherwise see it as an option.
  int noOptions = 1;
  benchmark::Initialize(&noOptions, argv);

  std::printf("%-84s %8s %8s\n", "", "measured", "at most");
  for (const auto& row : zv::bench::rows()) {
    if (row.label.find(wanted) == std::string::npos) continue;
    // Only `NotMeasured` lets the table go on; another exception ends the run. A NaN figure
    // compares false with its limit and shows as missed.
    try {
      const double figure = row.measure();
      std::printf("%-84s %8.2f %8.2f %-4s %s\n", row.label.c_str(), figure, row.limit, row.unit.c_str(),
                  figure <= row.limit ? "" : "MISSED");
    } catch (const zv::bench::NotMeasured& reason) {
      std::printf("%-84s %8s %8.2f %-4s NOT MET: %s\n", row.label.c_str(), "-", row.limit, row.unit.c_str(),
                  reason.what());
    }
    std::fflush(stdout);
  }
}
