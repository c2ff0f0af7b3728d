// `brisca-book pages BOOK` and `brisca-book check BOOK` against `wc -l BOOK`,
// all as whole processes on the same generated book of 100 MB, timed in
// turns; the ratio of their medians is printed against its target. Also the
// peak memory of check on that book against check on a 1 MB book: it is to
// follow the number of pages, not the bytes of the book.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "generated_book.h"
#include "process_run.h"
#include "viewer/ratio_report.h"

namespace fs = std::filesystem;
using namespace brisca;

int main(int argc, char** argv) {
  char pattern[] = "/tmp/brisca-scan-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  constexpr std::size_t kMegabytes = 100;
  const bench::GeneratedBook book = bench::Generate(root, kMegabytes);
  const bench::GeneratedBook small = bench::Generate(root, 1);
  const fs::path out = root / "out.txt";

  struct Case {
    const char* command;
    double target;
  };
  std::vector<bench::RatioTarget> targets;
  for (const Case c : {Case{"pages", 1.5}, Case{"check", 3.0}}) {
    const std::string runName = std::string("BM_") + c.command + "/100MB";
    const std::vector<std::string> measured = {BRISCA_BOOK_PROGRAM, c.command, book.path.string()};
    const std::vector<std::string> baseline = {"wc", "-l", book.path.string()};
    benchmark::RegisterBenchmark(runName.c_str(),
                                 [measured, baseline, out](benchmark::State& state) {
                                   bench::PairedTimes times;
                                   for (auto _ : state) {
                                     const bench::Run m = bench::RunProgram(measured, false, out);
                                     const bench::Run b = bench::RunProgram(baseline, true, out);
                                     if (m.status > 1) {
                                       state.SkipWithError("brisca-book failed");
                                       return;
                                     }
                                     times.Add(m.seconds, b.seconds);
                                     state.SetIterationTime(m.seconds);
                                   }
                                   times.Report(state);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    targets.push_back(
        {runName, std::string("brisca-book ") + c.command + ", 100 MB / wc -l", c.target});
  }
  const int status = bench::RunWithRatios(argc, argv, targets);

  const auto peak = [&](const bench::GeneratedBook& b) {
    return bench::RunProgram({BRISCA_BOOK_PROGRAM, "check", b.path.string()}, false, out)
        .peakKilobytes;
  };
  const long smallKb = peak(small);
  const long largeKb = peak(book);
  std::printf("peak memory of brisca-book check: 1 MB book %ld KB, %zu MB book %ld KB\n", smallKb,
              kMegabytes, largeKb);
  fs::remove_all(root);
  return status;
}
