// From a key press in the page view to the page shown and painted, against
// the floor of the job: a bare QTextBrowser setting and painting the same
// HTML. The viewer steps back and forth through its history between two pages
// at the same place of a generated book (the first pages, two in the middle,
// the last two, and two page numbers the book does not hold), on books of
// 1 MB and 10 MB, and 100 MB with BRISCA_BENCH_BIG=1. What the viewer adds on
// top of the toolkit is finding the page in the book, the page file, the
// reading history in the settings file and the key table.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextBrowser>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_folder.h"
#include "core/render.h"
#include "core/settings.h"
#include "platform/cp932.h"
#include "ratio_report.h"
#include "viewer/main_frame.h"
#include "viewer/settings_flush.h"
#include "viewer/tavolo_doc.h"
#include "viewer/tavolo_view.h"

namespace brisca::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMegabyte = 1024 * 1024;

BenchFolder* g_folder = nullptr;

// A guide book of at least `bytes` bytes: a contents page and numbered pages
// of about 500 bytes each with Japanese text (trail bytes 0x5B and 0x5D
// included), markup and links. Returns the identifier of its last page.
std::string WriteBook(const fs::path& file, std::size_t bytes) {
  const auto cp932 = [](std::string_view utf8) { return platform::Utf8ToCp932(utf8).text; };
  const std::string title = cp932("駅と周辺のご案内 ");
  const std::string lines[] = {
      cp932("改札を出て左へ進むと、バスターミナルとタクシー乗り場があります。"),
      cp932("　<b>データ</b>センター前の停留所から循環バスが十五分おきに出ています。"),
      cp932("<font color=red>ソフトクリーム</font>の店は日曜日が定休日です。"),
      cp932("地図は観光案内所（ホテル・ミルテの一階）でもらえます。"),
  };
  const std::string next = cp932("次のページへ");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "[#]" << cp932("目次") << "\r\n[0]" << cp932("はじめに") << "\r\n";
  std::size_t written = 0;
  int page = 0;
  for (; written < bytes; ++page) {
    std::string text = "[#" + std::to_string(page) + "]" + title + std::to_string(page) + "\r\n";
    for (const auto& line : lines) text += line + "\r\n";
    text += "[" + std::to_string(page + 1) + "]" + next + "\r\n\r\n";
    out << text;
    written += text.size();
  }
  return std::to_string(page - 1);
}

struct GeneratedBook {
  fs::path path;
  int pages = 0;  // pages 0 .. pages - 1 and the contents page
};

const GeneratedBook& Book(int megabytes) {
  static std::map<int, GeneratedBook> books;
  GeneratedBook& book = books[megabytes];
  if (book.path.empty()) {
    book.path = g_folder->Data() / ("bench" + std::to_string(megabytes) + ".txt");
    book.pages =
        std::stoi(WriteBook(book.path, static_cast<std::size_t>(megabytes) * kMegabyte)) + 1;
  }
  return book;
}

enum Place { kFirst = 0, kMiddle = 1, kLast = 2, kMissing = 3 };

// Two pages of the same width at one place of the book.
std::pair<std::string, std::string> PagesAt(const GeneratedBook& book, int place) {
  switch (place) {
    case kFirst:
      return {"1", "2"};
    case kMiddle:
      return {std::to_string(book.pages / 2), std::to_string(book.pages / 2 + 1)};
    case kLast:
      return {std::to_string(book.pages - 2), std::to_string(book.pages - 1)};
    default:
      return {"99999998", "99999999"};
  }
}

// The viewer's main window, as the program starts it.
struct Viewer {
  // As in the program: the settings that record what is on screen are
  // written once the page is painted.
  SettingsFlush settingsFlush;
  CTavoloDoc doc;
  CMainFrame frame{doc};
  CTavoloView* view = frame.tavoloView();

  Viewer() {
    frame.resize(640, 480);
    frame.show();
    exposed = QTest::qWaitForWindowExposed(&frame);
  }
  bool exposed = false;
};

// The page file the viewer wrote, as the view reads it.
QString PageFileHtml() {
  std::ifstream in(core::PageFilePath(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return QString::fromStdString(platform::Cp932ToUtf8(bytes).text);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Each iteration has the bare browser set and paint the HTML the key is about
// to show (the baseline), then presses the key and waits until the view has
// the page and has painted it (the measured time); the settings the viewer
// writes after its paint are written before the next iteration, untimed, as
// they are written before the program handles the next key.
void BM_KeyToPage(benchmark::State& state) {
  const GeneratedBook& book = Book(static_cast<int>(state.range(0)));
  const auto [older, newer] = PagesAt(book, static_cast<int>(state.range(1)));
  Viewer viewer;
  QTextBrowser browser;
  browser.resize(viewer.view->size());
  browser.show();
  if (!viewer.exposed || !QTest::qWaitForWindowExposed(&browser)) {
    state.SkipWithError("a window was never shown");
    return;
  }
  // Both pages visited: the history now steps between them.
  viewer.doc.OpenBook(book.path, older);
  QApplication::processEvents();
  const QString olderHtml = PageFileHtml();
  viewer.doc.GoToPage(newer);
  QApplication::processEvents();
  const QString newerHtml = PageFileHtml();

  PairedTimes times;
  bool back = true;
  for (auto _ : state) {
    const std::string& target = back ? older : newer;
    // Both sides end when the events they posted have run, the paint among
    // them: the page is on screen then.
    auto start = std::chrono::steady_clock::now();
    browser.setHtml(back ? olderHtml : newerHtml);
    QCoreApplication::sendPostedEvents();
    const double baseline = Seconds(start);

    start = std::chrono::steady_clock::now();
    QTest::keyClick(viewer.view, back ? Qt::Key_Left : Qt::Key_Right);
    QCoreApplication::sendPostedEvents();
    const double measured = Seconds(start);
    // The viewer's timer writes the settings now, before the next key press,
    // as the program's event loop runs it.
    QApplication::processEvents();

    if (viewer.doc.PageId() != target) {
      state.SkipWithError("the key did not show the expected page");
      return;
    }
    state.SetIterationTime(measured);
    times.Add(measured, baseline);
    back = !back;
  }
  times.Report(state);
}

void KeyToPageArguments(benchmark::internal::Benchmark* b) {
  std::vector<int> sizes{1, 10};
  const char* big = std::getenv("BRISCA_BENCH_BIG");
  if (big != nullptr && std::string_view(big) == "1") sizes.push_back(100);
  for (const int megabytes : sizes) {
    for (const int place : {kFirst, kMiddle, kLast, kMissing}) b->Args({megabytes, place});
  }
}
BENCHMARK(BM_KeyToPage)->Apply(KeyToPageArguments)->UseManualTime()->Unit(benchmark::kMillisecond);

// The resident memory of this process in kB (VmRSS or VmHWM of /proc).
long MemoryKb(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// Run in a process of its own: the viewer shows the first, a middle and the
// last page and a missing one of a book of `megabytes`, then prints its memory.
int MemoryProbe(int megabytes) {
  const GeneratedBook& book = Book(megabytes);
  Viewer viewer;
  if (!viewer.exposed) return 1;
  viewer.doc.OpenBook(book.path, "1");
  for (int place : {kMiddle, kLast, kMissing, kFirst, kLast}) {
    viewer.doc.GoToPage(PagesAt(book, place).second);
    QApplication::processEvents();
  }
  std::printf("%ld %ld\n", MemoryKb("VmRSS:"), MemoryKb("VmHWM:"));
  return 0;
}

// The viewer's memory on a large book against the same on a 1 MB book, each
// measured in a fresh process running this program as the probe.
void BM_ViewerMemory(benchmark::State& state) {
  const auto probe = [](int megabytes) {
    // Run through the shell, whose /proc/self/exe is not this program.
    const std::string command = fs::read_symlink("/proc/self/exe").string() +
                                " --memory-probe=" + std::to_string(megabytes);
    FILE* pipe = popen(command.c_str(), "r");
    long rss = -1;
    long peak = -1;
    if (pipe != nullptr) {
      if (std::fscanf(pipe, "%ld %ld", &rss, &peak) != 2) rss = peak = -1;
      pclose(pipe);
    }
    return std::pair{rss, peak};
  };
  const int large = static_cast<int>(state.range(0));
  std::pair<long, long> small{-1, -1};
  std::pair<long, long> big{-1, -1};
  for (auto _ : state) {
    small = probe(1);
    big = probe(large);
  }
  if (small.first < 0 || big.first < 0) {
    state.SkipWithError("the memory probe failed");
    return;
  }
  state.counters["rss_1MB_kB"] = static_cast<double>(small.first);
  state.counters["rss_large_kB"] = static_cast<double>(big.first);
  state.counters["rss_growth_MB"] = static_cast<double>(big.first - small.first) / 1024;
  state.counters["peak_growth_MB"] = static_cast<double>(big.second - small.second) / 1024;
}
// 100 MB with BRISCA_BENCH_BIG=1, else 10 MB; the goal is growth within 10 MB.
BENCHMARK(BM_ViewerMemory)
    ->Arg(std::getenv("BRISCA_BENCH_BIG") != nullptr &&
                  std::string_view(std::getenv("BRISCA_BENCH_BIG")) == "1"
              ? 100
              : 10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The peak resident size of this process so far, in megabytes.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A book whose contents page and page 1 each hold `megabytes` MB of lines.
fs::path HugeBook(int megabytes) {
  const fs::path path = g_folder->Data() / ("huge" + std::to_string(megabytes) + ".txt");
  if (fs::exists(path)) return path;
  const std::string line =
      platform::Utf8ToCp932("長い長い一行のご案内。").text + std::string(70, 'x');
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const char* id : {"", "1"}) {
    out << "[#" << id << "]Huge\r\n";
    for (std::size_t written = 0; written < static_cast<std::size_t>(megabytes) * kMegabyte;
         written += line.size() + 2) {
      out << line << "\r\n";
    }
  }
  out << "[#2]Small\r\nsmall\r\n";
  return path;
}

// Showing a 20 MB page (the page file gets all of it, the view its start),
// against the toolkit laying out the same HTML the view shows; then the book
// list over it. The peak memory is reported against the page's size.
void BM_HugePage(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  const fs::path book = HugeBook(megabytes);
  Viewer viewer;
  if (!viewer.exposed) {
    state.SkipWithError("the viewer's window was never shown");
    return;
  }
  const double peakBefore = PeakMegabytes();
  PairedTimes times;
  double bookListMs = 0;
  double renderMs = 0;
  for (auto _ : state) {
    viewer.doc.OpenBook(book, "2");
    QApplication::processEvents();
    auto start = std::chrono::steady_clock::now();
    viewer.doc.GoToPage("1");
    QApplication::processEvents();
    const double measured = Seconds(start);

    const QString shown = viewer.view->toHtml();
    QTextBrowser toolkit;
    toolkit.resize(viewer.view->size());
    start = std::chrono::steady_clock::now();
    toolkit.setHtml(shown);
    toolkit.document()->size();
    const double baseline = Seconds(start);

    start = std::chrono::steady_clock::now();
    core::WritePageFile(core::PageToHtml("1", book));
    renderMs = Seconds(start) * 1000;

    start = std::chrono::steady_clock::now();
    viewer.doc.ShowBookList();
    QApplication::processEvents();
    bookListMs = Seconds(start) * 1000;

    state.SetIterationTime(measured);
    times.Add(measured, baseline);
  }
  times.Report(state);
  state.counters["book_list_ms"] = bookListMs;
  // The page engine alone: rendering the page and writing the page file.
  state.counters["render_and_write_ms"] = renderMs;
  state.counters["peak_growth_mb"] = PeakMegabytes() - peakBefore;
  state.counters["peak_growth_per_page_mb"] = (PeakMegabytes() - peakBefore) / megabytes;
}
BENCHMARK(BM_HugePage)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

std::vector<RatioTarget> Targets() {
  std::vector<RatioTarget> targets;
  const char* places[] = {"first", "middle", "last", "missing"};
  for (const int megabytes : {1, 10, 100}) {
    for (int place = kFirst; place <= kMissing; ++place) {
      targets.push_back({"BM_KeyToPage/" + std::to_string(megabytes) + "/" + std::to_string(place),
                         std::to_string(megabytes) + " MB book, " + places[place] +
                             " page: key to page painted / QTextBrowser",
                         1.5});
    }
  }
  targets.push_back(
      {"BM_HugePage/20", "20 MB page shown / toolkit laying out the part shown", 3.0});
  return targets;
}

}  // namespace
}  // namespace brisca::bench

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  brisca::bench::BenchFolder folder;
  brisca::bench::g_folder = &folder;
  QApplication app(argc, argv);
  constexpr std::string_view kProbe = "--memory-probe=";
  if (argc == 2 && std::string_view(argv[1]).rfind(kProbe, 0) == 0) {
    return brisca::bench::MemoryProbe(std::atoi(argv[1] + kProbe.size()));
  }
  return brisca::bench::RunWithRatios(argc, argv, brisca::bench::Targets());
}
