// A search in one 10 MB book shown in the viewer, from the search's start to
// the results page painted, against `brisca-book search BOOK WORD` of the
// same book as a whole process, timed in turns. The viewer's time holds the
// search, the results page written and read back, the history entry and the
// repaint.
//
// Words: one the book never holds (the search alone) and one on nearly every
// page (the results page is long).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "core/generated_book.h"
#include "core/search_page.h"
#include "platform/cp932.h"
#include "ratio_report.h"
#include "viewer/main_frame.h"
#include "viewer/tavolo_doc.h"
#include "viewer/tavolo_view.h"

namespace brisca::bench {
namespace {

constexpr std::size_t kBookMegabytes = 10;

BenchFolder* g_folder = nullptr;

const GeneratedBook& Book() {
  static const GeneratedBook book = Generate(g_folder->Data(), kBookMegabytes);
  return book;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The command-line search as a whole process, its output into a file.
double RunCommandLine(const std::string& word) {
  std::vector<std::string> args = {BRISCA_BOOK_PROGRAM, "search", Book().path.string(), word};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(g_folder->Out().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = Seconds(start);
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? seconds : -1;
}

void BM_SearchResultsShown(benchmark::State& state, const char* word) {
  const GeneratedBook& book = Book();
  CTavoloDoc doc;
  CMainFrame frame(doc);
  frame.resize(640, 480);
  frame.show();
  if (!QTest::qWaitForWindowExposed(&frame)) {
    state.SkipWithError("the viewer's window was never shown");
    return;
  }
  doc.OpenBook(book.path, std::string());
  QApplication::processEvents();
  core::SearchQuery query;
  query.words = {platform::Utf8ToCp932(word).text};
  query.bookName = doc.BookName();
  PairedTimes times;
  for (auto _ : state) {
    const double baseline = RunCommandLine(word);
    if (baseline < 0) {
      state.SkipWithError("brisca-book search failed");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    doc.ShowSearchResults(query);
    QApplication::processEvents();
    const double measured = Seconds(start);
    if (doc.GeneratedPage() != CTavoloDoc::Generated::SearchResults) {
      state.SkipWithError("the results were not shown");
      return;
    }
    state.SetIterationTime(measured);
    times.Add(measured, baseline);
  }
  times.Report(state);
}
BENCHMARK_CAPTURE(BM_SearchResultsShown, none, "鉄道")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchResultsShown, every, "データ")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brisca::bench

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  brisca::bench::BenchFolder folder;
  brisca::bench::g_folder = &folder;
  QApplication app(argc, argv);
  return brisca::bench::RunWithRatios(
      argc, argv,
      {{"BM_SearchResultsShown/none", "10 MB book: results shown / brisca-book search", 1.5},
       {"BM_SearchResultsShown/every", "10 MB book: results shown / brisca-book search", 1.5}});
}
