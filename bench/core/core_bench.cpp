// Speed and memory of the book engine on generated books of 1, 10 and (with
// BRISCA_BENCH_BIG=1) 100 MB, each as a ratio against a baseline measured in
// the same run:
//   PageToHtml (last and middle page)  vs  reading the file and counting lines
//   ReplacePage (middle page)          vs  copying the file and flushing the copy
//   settings file rewrites per page display (counted with inotify)
//   peak memory of `brisca-book show`, largest book vs 1 MB book

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/book.h"
#include "core/history.h"
#include "core/render.h"
#include "core/settings.h"
#include "generated_book.h"
#include "platform/cp932.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;
using namespace brisca;
using brisca::bench::Generate;
using brisca::bench::GeneratedBook;
using brisca::bench::kMegabyte;

namespace {

// Baseline: read the whole file in large chunks and count its lines.
std::size_t CountLines(const fs::path& file) {
  // The buffer is static, so it is allocated once and every later call and iteration reuses the
  // same megabyte.
  static std::vector<char> buffer(kMegabyte);
  // If the open fails, fd is -1, the first read returns -1, the loop never runs and the count is
  // 0.
  const int fd = ::open(file.c_str(), O_RDONLY);
  std::size_t lines = 0;
  // Reads continue until read returns 0 at the end of the file or -1 on an error.
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    // memchr searches from p to the end of this chunk, and each hit moves p one past the newline.
    // For example, a chunk "a\nb\nc" counts 2: a last line without a newline is not counted, as
    // with wc -l.
    for (const char *p = buffer.data(), *end = p + n;
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
         ++p) {
      ++lines;
    }
  }
  ::close(fd);
  return lines;
}

// Baseline: copy the file and flush the copy to disk.
void CopyAndFlush(const fs::path& from, const fs::path& to) {
  // This buffer has its own static storage, separate from the one in CountLines.
  static std::vector<char> buffer(kMegabyte);
  const int in = ::open(from.c_str(), O_RDONLY);
  // O_TRUNC makes each iteration write the copy again from an empty file.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;) {
    // A short write ends the copy early.
    if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) break;
  }
  ::fsync(out);
  ::close(out);
  ::close(in);
}

// Real time per iteration of every benchmark that ran, by name.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  // The base reporter prints first. Only iteration runs are kept, so aggregate rows such as mean
  // or median do not overwrite them; a later run with the same name replaces the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration)
        m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  double Time(const std::string& name) const {
    const auto it = m_times.find(name);
    // A name that never ran, for example one left out by --benchmark_filter, gives 0; main uses
    // that to skip the ratio.
    return it == m_times.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> m_times;
};

// Counts how often the settings file is written (in place or replaced by rename).
class SettingsWrites {
 public:
  // The watch is on the folder, not the file, so a file replaced by rename is still seen; Take
  // keeps only events that carry the file's name. IN_CLOSE_WRITE catches writes in place and
  // IN_MOVED_TO catches a file renamed onto the name.
  explicit SettingsWrites(const fs::path& settings) : m_name(settings.filename().string()) {
    // Non-blocking, so read in Take fails at once when no event is queued instead of waiting.
    m_fd = inotify_init1(IN_NONBLOCK);
    inotify_add_watch(m_fd, settings.parent_path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
  }
  ~SettingsWrites() { ::close(m_fd); }
  // Drains every queued event and counts those naming the settings file; a second call counts only
  // events since the first.
  int Take() {
    int count = 0;
    // The alignment lets the bytes be read as inotify_event records.
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        // An event with len 0 concerns the watched folder itself and names no file.
        if (event->len > 0 && m_name == event->name) ++count;
        // Each record is the fixed header followed by len bytes of name, so this step reaches the
        // next record.
        p += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  std::string m_name;
  int m_fd = -1;
};

// Peak resident memory (KB) of one `brisca-book show BOOK ID`.
long ShowPeakKilobytes(const fs::path& book, const std::string& id) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    // Standard output goes to /dev/null so the page text is not printed; standard error is left as
    // it is.
    dup2(null, 1);
    execl(BRISCA_BOOK_PROGRAM, BRISCA_BOOK_PROGRAM, "show", book.c_str(), id.c_str(),
          static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit leaves the parent's atexit handlers and copied stdio
    // buffers alone.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the child's resource use, and on Linux ru_maxrss is in kilobytes.
  wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/brisca-bench-XXXXXX";
  // mkdtemp replaces the XXXXXX in pattern itself, so root names the folder it created.
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  const fs::path program = root / "prog";
  fs::create_directories(program / "data");
  // The engine's program folder points into the scratch folder for this run and is reset to empty
  // before root is removed.
  platform::SetProgramFolderForTesting(program);

  std::vector<std::size_t> sizes = {1, 10};
  // Only the first character is checked, so "10" also turns on the 100 MB book.
  if (const char* big = std::getenv("BRISCA_BENCH_BIG"); big != nullptr && *big == '1') {
    sizes.push_back(100);
  }
  std::vector<GeneratedBook> books;
  for (std::size_t mb : sizes) books.push_back(Generate(program / "data", mb));

  // The text is converted to CP932 as the books are. For each book, its X is replaced by that
  // book's middle page id.
  const std::string pageText = platform::Utf8ToCp932("\n[#X]新しい表題ソ\r\n本文ーです\n").text;
  for (const auto& book : books) {
    const std::string mb = std::to_string(book.megabytes) + "MB";
    // The lambdas capture the book by value, so they stay valid after this loop. The names end in
    // the size, as the ratio lookups below expect.
    benchmark::RegisterBenchmark(("CountLines/" + mb).c_str(), [book](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(CountLines(book.path));
    })->Unit(benchmark::kMillisecond);
    for (const auto& [which, id] :
         {std::pair{"Last", book.lastId}, std::pair{"Middle", book.middleId}}) {
      benchmark::RegisterBenchmark(("PageToHtml" + std::string(which) + "/" + mb).c_str(),
                                   [book, id = id](benchmark::State& state) {
                                     for (auto _ : state) {
                                       benchmark::DoNotOptimize(core::PageToHtml(id, book.path));
                                     }
                                   })
          ->Unit(benchmark::kMillisecond);
    }
    const fs::path copy = root / ("copy" + mb + ".txt");
    benchmark::RegisterBenchmark(("CopyAndFlush/" + mb).c_str(), [book,
                                                                  copy](benchmark::State& state) {
      for (auto _ : state) CopyAndFlush(book.path, copy);
    })->Unit(benchmark::kMillisecond);
    const fs::path edited = root / ("edited" + mb + ".txt");
    // ReplacePage edits its own copy, so the book that PageToHtml reads stays unchanged.
    fs::copy_file(book.path, edited);
    std::string text = pageText;
    // With a middle id of 1234, the text becomes "\n[#1234]…", and each iteration replaces that
    // same page with this same text.
    text.replace(text.find('X'), 1, book.middleId);
    benchmark::RegisterBenchmark(("ReplacePageMiddle/" + mb).c_str(), [book, edited, text](
                                                                          benchmark::State& state) {
      for (auto _ : state) {
        benchmark::DoNotOptimize(core::ReplacePage(book.middleId, edited, text));
      }
    })->Unit(benchmark::kMillisecond);
  }

  // Initialize runs after registration and takes flags such as --benchmark_filter out of argv.
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nRatios against the baselines of this run:\n");
  for (const auto& book : books) {
    const std::string mb = std::to_string(book.megabytes) + "MB";
    const double count = reporter.Time("CountLines/" + mb);
    const double copy = reporter.Time("CopyAndFlush/" + mb);
    // A baseline of 0 did not run, so the division is skipped. For example, counting in 10 ms and
    // the page in 12 ms prints 1.20x.
    if (count > 0) {
      std::printf("  %-6s PageToHtml last page   / count lines    = %5.2fx (target <= 1.5x)\n",
                  mb.c_str(), reporter.Time("PageToHtmlLast/" + mb) / count);
      std::printf("  %-6s PageToHtml middle page / count lines    = %5.2fx (target <= 1.5x)\n",
                  mb.c_str(), reporter.Time("PageToHtmlMiddle/" + mb) / count);
    }
    if (copy > 0) {
      std::printf("  %-6s ReplacePage middle     / copy and flush = %5.2fx (target <= 2x)\n",
                  mb.c_str(), reporter.Time("ReplacePageMiddle/" + mb) / copy);
    }
  }

  // One page display as the navigation bar runs it.
  {
    // front() is always the 1 MB book.
    const GeneratedBook& book = books.front();
    core::ResetHistory();
    // The watcher starts before the loop, so only writes made by these displays are counted.
    SettingsWrites writes(core::SettingsPath());
    constexpr int kDisplays = 20;
    for (int i = 0; i < kDisplays; ++i) {
      const std::string id = std::to_string(i + 1);
      core::WritePageFile(core::PageToHtml(id, book.path));
      core::RecordVisit("book", id, core::HistoryMode::NewVisit);
      core::HasNewerEntry();
      core::HasOlderEntry();
    }
    // For example, 40 writes over 20 displays prints 2.00.
    std::printf("  settings file rewrites per page display = %.2f (target <= 3)\n",
                static_cast<double>(writes.Take()) / kDisplays);
  }

  {
    const GeneratedBook& small = books.front();
    // sizes always holds 1 and 10, so back() is the 10 MB book, or the 100 MB one when it was
    // added.
    const GeneratedBook& large = books.back();
    const long smallKb = ShowPeakKilobytes(small.path, small.lastId);
    const long largeKb = ShowPeakKilobytes(large.path, large.lastId);
    std::printf(
        "  peak memory of brisca-book show, last page: %zu MB book %ld KB, %zu MB book %ld KB"
        " = %.2fx (target <= 2x)\n",
        small.megabytes, smallKb, large.megabytes, largeKb,
        static_cast<double>(largeKb) / static_cast<double>(smallKb));
  }

  platform::SetProgramFolderForTesting({});
  fs::remove_all(root);
  return 0;
}
