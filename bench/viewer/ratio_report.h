#pragma once

// A console reporter that also prints, after all runs, each measured
// benchmark's time as a ratio against its baseline from the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brisca::bench {

struct RatioPair {
  std::string measured;  // function name and arguments, e.g. "BM_KeyToPage/1"
  std::string baseline;  // the same for the baseline
  double target;         // the ratio we aim to stay under
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<RatioPair> pairs) : m_pairs(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      m_times[name] = run.GetAdjustedRealTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %-40s %8s %8s\n", "measured", "baseline", "ratio", "target");
    for (const RatioPair& pair : m_pairs) {
      const auto measured = m_times.find(pair.measured);
      const auto baseline = m_times.find(pair.baseline);
      if (measured == m_times.end() || baseline == m_times.end() || baseline->second <= 0) {
        std::printf("%-40s %-40s %8s %7.2fx\n", pair.measured.c_str(), pair.baseline.c_str(), "n/a",
                    pair.target);
        continue;
      }
      const double ratio = measured->second / baseline->second;
      std::printf("%-40s %-40s %7.2fx %7.2fx %s\n", pair.measured.c_str(), pair.baseline.c_str(),
                  ratio, pair.target, ratio <= pair.target ? "ok" : "OVER TARGET");
    }
    std::fflush(stdout);
  }

 private:
  std::vector<RatioPair> m_pairs;
  std::map<std::string, double> m_times;
};

// Runs the registered benchmarks with the ratio table at the end.
inline int RunWithRatios(int argc, char** argv, std::vector<RatioPair> pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace brisca::bench
