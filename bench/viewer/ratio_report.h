#pragma once

// Timing a program against its baseline on a shared machine: each iteration
// times the measured operation and the baseline back to back, so both see the
// same load, and the medians of both are compared. The ratio table after all
// runs shows each measured operation against its target.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brisca::bench {

// Times of one measured operation and its baseline, in seconds.
class PairedTimes {
 public:
  void Add(double measured, double baseline) {
    m_measured.push_back(measured);
    m_baseline.push_back(baseline);
  }
  // Sets the counters the ratio table reads: the two medians in milliseconds
  // and their ratio.
  void Report(benchmark::State& state) const {
    if (m_measured.empty()) return;
    const double measured = Median(m_measured);
    const double baseline = Median(m_baseline);
    state.counters["measured_ms"] = measured * 1000;
    state.counters["baseline_ms"] = baseline * 1000;
    state.counters["ratio"] = baseline > 0 ? measured / baseline : 0;
  }

 private:
  static double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  }

  std::vector<double> m_measured;
  std::vector<double> m_baseline;
};

struct RatioTarget {
  std::string run;  // function name and arguments, e.g. "BM_KeyToPage/1"
  std::string what;
  double target;  // the ratio we aim to stay at or under; 0: shown for comparison only
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<RatioTarget> targets)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular),
        m_targets(std::move(targets)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      m_counters[name] = run.counters;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %-58s %10s %10s %7s %7s\n", "run", "measured / baseline", "measured",
                "baseline", "ratio", "target");
    for (const RatioTarget& t : m_targets) {
      const auto found = m_counters.find(t.run);
      if (found == m_counters.end() || !found->second.count("ratio")) {
        std::printf("%-22s %-58s %10s %10s %7s %6.2fx\n", t.run.c_str(), t.what.c_str(), "n/a",
                    "n/a", "n/a", t.target);
        continue;
      }
      const auto& c = found->second;
      const double ratio = c.at("ratio").value;
      if (t.target <= 0) {
        std::printf("%-22s %-58s %8.2fms %8.2fms %6.2fx %7s\n", t.run.c_str(), t.what.c_str(),
                    c.at("measured_ms").value, c.at("baseline_ms").value, ratio, "-");
        continue;
      }
      std::printf("%-22s %-58s %8.2fms %8.2fms %6.2fx %6.2fx %s\n", t.run.c_str(), t.what.c_str(),
                  c.at("measured_ms").value, c.at("baseline_ms").value, ratio, t.target,
                  ratio <= t.target ? "ok" : "OVER TARGET");
    }
    std::fflush(stdout);
  }

 private:
  std::vector<RatioTarget> m_targets;
  std::map<std::string, benchmark::UserCounters> m_counters;
};

// Runs the registered benchmarks with the ratio table at the end.
inline int RunWithRatios(int argc, char** argv, std::vector<RatioTarget> targets) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(targets));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace brisca::bench
