// From a key press in the page view to the next page shown and painted, on
// generated books of 1 MB and 10 MB, against PageToHtml alone for the same
// pages. The pages stepped between stand at the end of the book, so every
// rendering scans the whole book; what the viewer adds on top of that is the
// key table, the page file, loading it into the view, the reading history and
// the repaint.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextBrowser>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "core/render.h"
#include "core/settings.h"
#include "platform/cp932.h"
#include "platform/program_folder.h"
#include "ratio_report.h"
#include "viewer/main_frame.h"
#include "viewer/tavolo_doc.h"
#include "viewer/tavolo_view.h"

namespace brisca::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMegabyte = 1024 * 1024;

// A program folder of its own (with HOME and the runtime folder inside it), so
// that the settings file, the page file and the registry written while the
// benchmark runs are never the user's.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "brisca-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    m_root = pattern;
    fs::create_directories(Data());
    fs::create_directories(m_root / "home");
    fs::create_directories(m_root / "run");
    fs::permissions(m_root / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", (m_root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_root / "home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_root / "home/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_root / "run").c_str(), 1);
    setenv("BRISCA_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
    platform::SetProgramFolderForTesting(m_root / "prog");
  }
  ~BenchFolder() {
    platform::SetProgramFolderForTesting({});
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  fs::path Data() const { return m_root / "prog/data"; }

 private:
  fs::path m_root;
};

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
  std::string last;      // the last page
  std::string previous;  // the page before it, of the same width
};

const GeneratedBook& Book(int megabytes) {
  static GeneratedBook books[2];
  GeneratedBook& book = books[megabytes == 1 ? 0 : 1];
  if (book.path.empty()) {
    book.path = g_folder->Data() / ("bench" + std::to_string(megabytes) + ".txt");
    book.last = WriteBook(book.path, static_cast<std::size_t>(megabytes) * kMegabyte);
    book.previous = std::to_string(std::stoi(book.last) - 1);
  }
  return book;
}

// The viewer's main window on the book list, as the program starts it.
struct Viewer {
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

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Each iteration renders the page the key is about to show with PageToHtml
// alone (the baseline), then presses the key and waits until the view has
// the page and has painted it (the measured time).
void BM_KeyToPage(benchmark::State& state) {
  const GeneratedBook& book = Book(static_cast<int>(state.range(0)));
  Viewer viewer;
  if (!viewer.exposed) {
    state.SkipWithError("the viewer's window was never shown");
    return;
  }
  viewer.doc.OpenBook(book.path, book.previous);
  QApplication::processEvents();
  PairedTimes times;
  bool forward = true;
  for (auto _ : state) {
    const std::string& target = forward ? book.last : book.previous;
    const std::string& onScreen = forward ? book.previous : book.last;
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(core::PageToHtml(target, book.path));
    const double baseline = Seconds(start);
    // PageToHtml recorded `target` as the page on screen; put back what the
    // viewer shows, so the key press records its page as it always does.
    core::WriteIniString(core::SettingsPath(), core::kSectionHistory, core::kKeyPage, onScreen);

    start = std::chrono::steady_clock::now();
    // Keypad minus steps to the next page, keypad asterisk back again.
    QTest::keyClick(viewer.view, forward ? Qt::Key_Minus : Qt::Key_Asterisk, Qt::KeypadModifier);
    // The repaint of the view that the new page asks for.
    QApplication::processEvents();
    const double measured = Seconds(start);

    if (viewer.doc.PageId() != target) {
      state.SkipWithError("the key did not show the expected page");
      return;
    }
    state.SetIterationTime(measured);
    times.Add(measured, baseline);
    forward = !forward;
  }
  times.Report(state);
}
BENCHMARK(BM_KeyToPage)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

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

}  // namespace
}  // namespace brisca::bench

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  brisca::bench::BenchFolder folder;
  brisca::bench::g_folder = &folder;
  QApplication app(argc, argv);
  return brisca::bench::RunWithRatios(
      argc, argv,
      {{"BM_KeyToPage/1", "1 MB book: key to page shown / PageToHtml", 1.3},
       {"BM_KeyToPage/10", "10 MB book: key to page shown / PageToHtml", 1.3},
       {"BM_HugePage/20",
        "20 MB page shown / toolkit laying out the part shown", 3.0}});
}
