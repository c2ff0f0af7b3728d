// `brisca-book search BOOK WORD` against `LC_ALL=C grep -c -F WORD BOOK`, both
// as whole processes on the same generated book, timed in turns; the ratio of
// their medians is printed for each kind of word. The book is 10 MB, or
// 100 MB with BRISCA_BENCH_BIG=1. Also the peak memory of the search on that
// book against the search on a 1 MB book.
//
// Words: one the book never holds (most pages fail the quick raw test), one
// on every page (every page is a hit with an excerpt), one whose characters
// are on every page but never together (every page is read in full), and two
// words at once. The goal is for one word; two words are shown against the
// grep of the first one for comparison only, as grep has no search for two
// words on one page (`grep -F -e A -e B`, either word on a line, takes about
// four times its one-word time on these books).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "generated_book.h"
#include "platform/cp932.h"
#include "process_run.h"
#include "viewer/ratio_report.h"

namespace fs = std::filesystem;
using namespace brisca;
using bench::Run;
using bench::RunProgram;

namespace {

struct SearchCase {
  const char* name;
  std::vector<std::string> words;  // UTF-8
};

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/brisca-search-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  const char* big = std::getenv("BRISCA_BENCH_BIG");
  const std::size_t megabytes = big != nullptr && *big == '1' ? 100 : 10;
  const bench::GeneratedBook book = bench::Generate(root, megabytes);
  const bench::GeneratedBook small = bench::Generate(root, 1);
  const std::string mb = std::to_string(megabytes) + "MB";

  const std::vector<SearchCase> cases = {
      {"Absent", {"東京"}},
      {"OnEveryPage", {"灯台"}},
      {"NeverTogether", {"灯台ー"}},
      {"TwoWords", {"灯台", "フェリー"}},
  };
  std::vector<bench::RatioTarget> targets;
  for (const SearchCase& c : cases) {
    const std::string runName = std::string("BM_Search") + c.name + "/" + mb;
    std::vector<std::string> search = {BRISCA_BOOK_PROGRAM, "search", book.path.string()};
    search.insert(search.end(), c.words.begin(), c.words.end());
    // grep is given the first word in the book's encoding, as the book holds it.
    const std::vector<std::string> grep = {
        "grep", "-c", "-F", platform::Utf8ToCp932(c.words.front()).text, book.path.string()};
    const fs::path out = root / "out.txt";
    benchmark::RegisterBenchmark(runName.c_str(),
                                 [search, grep, out](benchmark::State& state) {
                                   bench::PairedTimes times;
                                   for (auto _ : state) {
                                     const Run measured = RunProgram(search, false, out);
                                     const Run baseline = RunProgram(grep, true, out);
                                     if (measured.status > 1) {
                                       state.SkipWithError("brisca-book search failed");
                                       return;
                                     }
                                     times.Add(measured.seconds, baseline.seconds);
                                     state.SetIterationTime(measured.seconds);
                                   }
                                   times.Report(state);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    targets.push_back({runName, std::string("brisca-book search (") + c.name + ") / grep -c -F",
                       c.words.size() == 1 ? 1.5 : 0.0});
  }
  const int status = bench::RunWithRatios(argc, argv, targets);

  const auto peak = [&root](const bench::GeneratedBook& b) {
    return RunProgram({BRISCA_BOOK_PROGRAM, "search", b.path.string(), "灯台"}, false,
                      root / "out.txt")
        .peakKilobytes;
  };
  const long smallKb = peak(small);
  const long largeKb = peak(book);
  std::printf(
      "peak memory of brisca-book search: 1 MB book %ld KB, %zu MB book %ld KB = %.2fx"
      " (target <= 2x)\n",
      smallKb, megabytes, largeKb, static_cast<double>(largeKb) / static_cast<double>(smallKb));
  fs::remove_all(root);
  return status;
}
