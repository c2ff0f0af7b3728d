// Start-up of the viewer to its first painted book list, against a minimal Qt
// program that shows the same page file in a QTextBrowser.
//
// Both programs run on the offscreen platform from the same private folder and
// are timed from the start of the process to the first time a text document
// is drawn on screen. Qt reports that moment itself when its text-drawing
// debug category is on ("qt.text.drawing: drawFrame"), so neither program
// needs a hook of its own and both are measured the same way. The program is
// killed right after; only the time to the first paint counts.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile_file.h"
#include "platform/program_folder.h"
#include "ratio_report.h"

extern char** environ;

namespace brisca::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFirstPaintLine = "qt.text.drawing: drawFrame";
// Only a guard against a program that never paints.
constexpr int kGiveUpMs = 60000;
constexpr int kStartsPerRun = 20;

// A program folder of its own with the shipped data, a home, and a private
// runtime folder, so that the real user's files and instance lock are never
// touched.
class StartFolder {
 public:
  StartFolder() {
    std::string pattern = (fs::temp_directory_path() / "brisca-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    m_root = pattern;
    const fs::path stage = platform::ProgramFolder();
    m_viewer = stage / "brisca";
    m_minimal = stage / "minimal_page_viewer";
    if (!fs::exists(m_viewer) || !fs::exists(m_minimal)) return;

    fs::create_directories(m_root / "home/.config");
    fs::create_directories(m_root / "run");
    fs::permissions(m_root / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(Program() / "data");
    fs::copy_file(m_viewer, Program() / "brisca");
    for (const auto& file : fs::directory_iterator(stage / "data")) {
      if (file.is_regular_file() && file.path().filename() != "temp.htm") {
        fs::copy_file(file.path(), Program() / "data" / file.path().filename());
      }
    }
    // The same window size for both programs: 640 x 480.
    const fs::path settings = Program() / "data/brisca.ini";
    for (const auto& [key, value] : {std::pair{"top", "10"}, std::pair{"left", "10"},
                                     std::pair{"bottom", "490"}, std::pair{"right", "650"}}) {
      platform::WriteProfileString(settings, "window", key, value);
    }

    const std::pair<const char*, fs::path> overrides[] = {
        {"HOME", m_root / "home"},
        {"XDG_CONFIG_HOME", m_root / "home/.config"},
        {"XDG_DATA_HOME", m_root / "home/.local/share"},
        {"XDG_CACHE_HOME", m_root / "home/.cache"},
        {"XDG_RUNTIME_DIR", m_root / "run"},
        {"BRISCA_REGISTRY_DIR", m_root / "registry"},
        {"BRISCA_WINDOWS_DIR", m_root / "windows"},
        {"BRISCA_SYSTEM_DIR", m_root / "windows/system"}};
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      bool replaced =
          entry.starts_with("QT_QPA_PLATFORM=") || entry.starts_with("QT_LOGGING_RULES=");
      for (const auto& [name, value] : overrides) {
        replaced =
            replaced || (entry.starts_with(name) && entry[std::string_view(name).size()] == '=');
      }
      if (!replaced) m_env.emplace_back(entry);
    }
    for (const auto& [name, value] : overrides)
      m_env.push_back(std::string(name) + "=" + value.string());
    m_env.emplace_back("QT_QPA_PLATFORM=offscreen");
    m_env.emplace_back("QT_LOGGING_RULES=qt.text.drawing.debug=true");
    m_ready = true;
  }
  ~StartFolder() {
    std::error_code ec;
    if (!m_root.empty()) fs::remove_all(m_root, ec);
  }

  bool Ready() const { return m_ready; }
  fs::path Program() const { return m_root / "prog"; }
  fs::path Viewer() const { return Program() / "brisca"; }
  fs::path Minimal() const { return m_minimal; }
  fs::path BaselinePage() const { return m_root / "page.htm"; }

  // Seconds from the start of the process to its first painted page; nullopt
  // when it ended or stayed silent instead.
  std::optional<double> TimeToFirstPaint(const std::vector<std::string>& args) const {
    std::vector<std::string> env = m_env;
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return std::nullopt;

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDOUT_FILENO);
      dup2(pipeFds[1], STDERR_FILENO);
      close(pipeFds[0]);
      if (chdir(m_root.c_str()) != 0) _exit(127);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(pipeFds[1]);
    std::optional<double> result;
    std::string seen;
    pollfd fd{pipeFds[0], POLLIN, 0};
    while (pid > 0 && poll(&fd, 1, kGiveUpMs) > 0) {
      char buffer[4096];
      const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
      if (seen.find(kFirstPaintLine) != std::string::npos) {
        result = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        break;
      }
    }
    close(pipeFds[0]);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    // A viewer that ends normally releases its instance lock; the killed one
    // cannot, and the next start should not pay for clearing a stale lock.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_root / "run", ec)) fs::remove_all(entry, ec);
    return result;
  }

 private:
  fs::path m_root;
  fs::path m_viewer;
  fs::path m_minimal;
  std::vector<std::string> m_env;
  bool m_ready = false;
};

StartFolder& Folder() {
  static StartFolder folder;
  return folder;
}

// One start of the viewer writes the book list page that the baseline shows.
bool PrepareBaselinePage() {
  static const bool prepared = [] {
    StartFolder& folder = Folder();
    if (!folder.Ready() || !folder.TimeToFirstPaint({folder.Viewer().string()})) return false;
    std::error_code ec;
    fs::copy_file(folder.Program() / "data/temp.htm", folder.BaselinePage(),
                  fs::copy_options::overwrite_existing, ec);
    return !ec;
  }();
  return prepared;
}

// Each iteration starts both programs, in turns which one goes first, and
// counts the viewer's time.
void BM_StartUp(benchmark::State& state) {
  if (!PrepareBaselinePage()) {
    state.SkipWithError("brisca or minimal_page_viewer is not built, or brisca never painted");
    return;
  }
  StartFolder& folder = Folder();
  const std::vector<std::string> viewer = {folder.Viewer().string()};
  const std::vector<std::string> minimal = {folder.Minimal().string(),
                                            folder.BaselinePage().string()};
  PairedTimes times;
  bool viewerFirst = false;
  for (auto _ : state) {
    std::optional<double> viewerTime;
    std::optional<double> minimalTime;
    if (viewerFirst) viewerTime = folder.TimeToFirstPaint(viewer);
    minimalTime = folder.TimeToFirstPaint(minimal);
    if (!viewerFirst) viewerTime = folder.TimeToFirstPaint(viewer);
    if (!viewerTime || !minimalTime) {
      state.SkipWithError("a program ended or never painted");
      return;
    }
    state.SetIterationTime(*viewerTime);
    times.Add(*viewerTime, *minimalTime);
    viewerFirst = !viewerFirst;
  }
  times.Report(state);
}
BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(kStartsPerRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brisca::bench

int main(int argc, char** argv) {
  return brisca::bench::RunWithRatios(
      argc, argv,
      {{"BM_StartUp", "brisca to first painted book list / minimal QTextBrowser", 1.3}});
}
