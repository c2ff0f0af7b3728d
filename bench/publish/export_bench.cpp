// Exporting a book as a website against converting the same book with
// `iconv -f CP932 -t UTF-8`, both as whole processes, back to back in each
// iteration. The book is 10 MB, or 100 MB with BRISCA_BENCH_BIG=1. The
// "ratio" counter is export time over iconv time; the aim is at most 3.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp932.h"

namespace fs = std::filesystem;

namespace {

// One megabyte is 2^20 bytes.
constexpr std::size_t kMegabyte = std::size_t{1} << 20;
constexpr std::size_t kLinesPerPage = 24;

// The list mixes a word with markup, half-width katakana and ASCII with the full-width words, so
// the lines hold tags and more than one kind of character.
const char* const kWords[] = {"データ", "ソーダ", "時刻表",      "能舞台",   "ゾーン", "従業員",
                              "港",     "灯台",   "<b>朝市</b>", "フェリー", "ｶﾞｲﾄﾞ",  "Hotel"};

fs::path Scratch() {
  // The folder is created once, on the first call. Without it nothing can run, so a failed mkdtemp
  // aborts. main removes it at the end.
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "brisca-export-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

fs::path MakeBook(std::size_t megabytes) {
  const fs::path book = Scratch() / ("book" + std::to_string(megabytes) + ".txt");
  // A second call for the same size reuses the file already written.
  if (fs::exists(book)) return book;
  std::vector<std::string> words;
  for (const char* w : kWords) words.push_back(brisca::platform::Utf8ToCp932(w).text);
  // The contents page is followed by 40 link lines, [1] to [40], whose words cycle through the
  // list by i mod 12.
  std::string text = "[#]" + words[6] + "\r\n";
  for (int i = 1; i <= 40; ++i)
    text += "[" + std::to_string(i) + "]" + words[i % words.size()] + "\r\n";
  unsigned seed = 1;
  // Pages are added until the text reaches the target size, so the last page can take it a little
  // over.
  for (std::size_t page = 1; text.size() < megabytes * kMegabyte; ++page) {
    text += "[#" + std::to_string(page) + "]" + words[page % words.size()] + "\r\n";
    for (std::size_t line = 0; line < kLinesPerPage; ++line) {
      if (line % 8 == 7) {
        text += "[" + std::to_string(page + line) + "]" + words[line % words.size()] + "\r\n";
        continue;
      }
      for (int w = 0; w < 8; ++w) {
        // The fixed seed makes every run write the same book. The unsigned arithmetic wraps mod
        // 2^32, and the shift drops the low bits.
        seed = seed * 1103515245 + 12345;
        text += words[(seed >> 16) % words.size()];
      }
      text += "\r\n";
    }
  }
  // Binary mode keeps the \r\n line ends as written.
  std::ofstream(book, std::ios::binary) << text;
  return book;
}

// Runs a program with standard output into `out`; seconds taken.
double Run(std::vector<std::string> args, const fs::path& out) {
  // The clock starts before fork, so the time includes starting the process.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Standard output and standard error both go to the file, so iconv's output lands on disk.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A failed run aborts instead of being timed as a fast one.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  // v is taken by value because nth_element reorders it. With the 3 iterations here, this is the
  // second smallest value.
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void BM_ExportSiteVsIconv(benchmark::State& state) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  const fs::path book = MakeBook(megabytes);
  const fs::path site = Scratch() / "site";
  std::vector<double> exported, converted;
  for (auto _ : state) {
    // Each export starts with no site folder.
    fs::remove_all(site);
    exported.push_back(Run({BRISCA_BOOK_PROGRAM, "export", book.string(), site.string()},
                           Scratch() / "export.log"));
    converted.push_back(
        Run({"iconv", "-f", "CP932", "-t", "UTF-8", book.string()}, Scratch() / "iconv.out"));
    // Only the export time is reported as the iteration time; iconv appears only in the counters.
    state.SetIterationTime(exported.back());
  }
  const double e = Median(exported), c = Median(converted);
  state.counters["export_ms"] = e * 1000;
  state.counters["iconv_ms"] = c * 1000;
  // For example, an export of 600 ms and iconv of 250 ms gives 2.4.
  state.counters["ratio"] = e / c;
  state.counters["MB"] = static_cast<double>(megabytes);
}

void Sizes(benchmark::internal::Benchmark* b) {
  const char* big = std::getenv("BRISCA_BENCH_BIG");
  // Only the exact string "1" selects 100 MB.
  b->Arg(big != nullptr && std::string(big) == "1" ? 100 : 10);
}

BENCHMARK(BM_ExportSiteVsIconv)
    ->Apply(Sizes)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after all benchmarks. If none ran, Scratch creates the folder just before it is removed.
  fs::remove_all(Scratch());
  return 0;
}
