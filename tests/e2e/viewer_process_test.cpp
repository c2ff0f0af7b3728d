// The real viewer program, started from a temporary program folder the way it
// is installed: the binary with its data folder beside it. These tests look
// only at what a user or another program can see from outside: the page file,
// the settings file, the exit status and the output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cp932.h"
#include "platform/profile_file.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

extern char** environ;

namespace brisca::test {
namespace {

namespace fs = std::filesystem;

// Only a guard against a hung program: every wait ends as soon as its
// condition holds.
constexpr auto kGiveUpAfter = std::chrono::seconds(60);
constexpr auto kPollEvery = std::chrono::milliseconds(20);
constexpr int kSecondInstanceStatus = 1;

bool WaitUntil(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(kPollEvery);
  }
  return true;
}

// One started viewer. It is killed and reaped when the object goes, so a
// failing test never leaves a program running.
class ViewerProcess {
 public:
  // Starts `program` with its standard output and error going to the files
  // `outFile` and `errFile`, on the offscreen platform, in `workDir`.
  // With `asUser`, the program runs as that user (the caller being root).
  ViewerProcess(const fs::path& program, const fs::path& workDir, const fs::path& outFile,
                const fs::path& errFile, std::optional<uid_t> asUser = std::nullopt) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      // A developer's Qt debug logging would be taken for the program's output.
      if (entry.starts_with("QT_QPA_PLATFORM=") || entry.starts_with("QT_LOGGING_RULES=") ||
          entry.starts_with("QT_DEBUG_PLUGINS=")) {
        continue;
      }
      env.emplace_back(entry);
    }
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};

    m_pid = fork();
    if (m_pid == 0) {
      const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
          chdir(workDir.c_str()) != 0) {
        _exit(127);
      }
      if (asUser && (setgid(*asUser) != 0 || setuid(*asUser) != 0)) _exit(127);
      execve(path.c_str(), argv, envp.data());
      _exit(127);
    }
  }
  ~ViewerProcess() {
    if (m_pid > 0 && !m_status) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  ViewerProcess(const ViewerProcess&) = delete;
  ViewerProcess& operator=(const ViewerProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  void Signal(int signal) const {
    if (m_pid > 0) kill(m_pid, signal);
  }
  bool Running() {
    Poll();
    return !m_status.has_value();
  }
  // The raw wait status once the program has ended by itself.
  std::optional<int> WaitForExit() {
    WaitUntil([this] { return !Running(); });
    return m_status;
  }

 private:
  void Poll() {
    if (m_pid <= 0 || m_status) return;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
  }

  pid_t m_pid = -1;
  std::optional<int> m_status;
};

class ViewerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path built = StageDir() / "brisca";
    ASSERT_TRUE(fs::exists(built)) << "the viewer is not built: " << built;
    // A runtime folder as the desktop gives it: private to the user.
    fs::permissions(m_temp.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(built, m_temp.programDir() / "brisca");
  }

  // Fills the data folder with the files of a fixture folder.
  void CopyData(std::string_view fixture) const {
    for (const auto& file : fs::directory_iterator(Fixture(fixture))) {
      fs::copy_file(file.path(), m_temp.dataDir() / file.path().filename());
    }
  }
  static fs::path Fixture(std::string_view name) { return FixtureFile("e2e", name); }

  std::unique_ptr<ViewerProcess> Start(std::string_view logName,
                                       std::optional<uid_t> asUser = std::nullopt) {
    const fs::path logs = m_temp.path();
    return std::make_unique<ViewerProcess>(m_temp.programDir() / "brisca", logs,
                                           logs / (std::string(logName) + ".out"),
                                           logs / (std::string(logName) + ".err"), asUser);
  }

  fs::path Settings() const { return m_temp.dataDir() / "brisca.ini"; }
  fs::path PageFile() const { return m_temp.dataDir() / "temp.htm"; }
  std::string History(std::string_view key) const {
    return platform::ReadProfileString(Settings(), "history", key, "(absent)");
  }

  // The viewer has come up: the book list is in the page file, the page on
  // screen is recorded as the book list and the history has been cleared.
  bool StartedUp() const {
    return ReadFile(PageFile()).ends_with("</html>") && History("page") == "top" &&
           History("now") == "0" && History("10") == "not";
  }

  TempDir m_temp;
};

TEST_F(ViewerProcessTest, StartsOnTheBookListWithAFreshHistory) {
  CopyData("stale_data");
  auto viewer = Start("viewer");
  ASSERT_TRUE(viewer->Started());
  ASSERT_TRUE(WaitUntil([&] { return StartedUp() || !viewer->Running(); }))
      << "the viewer did not come up";
  ASSERT_TRUE(viewer->Running()) << ReadFile(m_temp.path() / "viewer.err");

  // Every registered book is listed under its number at the stored text size.
  EXPECT_EQ(ReadFile(PageFile()), ReadFile(Fixture("book_list.htm")));

  // The last run's history is gone: the start entry (the book list) alone.
  EXPECT_EQ(History("page"), "top");
  EXPECT_EQ(History("now"), "0");
  EXPECT_EQ(History("0"), "");
  for (int slot = 1; slot <= 10; ++slot) {
    EXPECT_EQ(History(std::to_string(slot)), "not") << "slot " << slot;
  }
  // What the user chose is kept.
  EXPECT_EQ(platform::ReadProfileString(Settings(), "book", "0", ""), "2");
  EXPECT_EQ(platform::ReadProfileString(Settings(), "book", "1", ""), Sj("ミルテ"));
  EXPECT_EQ(platform::ReadProfileString(Settings(), "book", "2", ""), "Guide");
  EXPECT_EQ(platform::ReadProfileString(Settings(), "system", "size", ""), "2");
  // The book itself is only read.
  EXPECT_EQ(ReadFile(m_temp.dataDir() / "Guide.txt"), ReadFile(Fixture("stale_data/Guide.txt")));
}

TEST_F(ViewerProcessTest, TheSessionEndingItLeavesTheSettingsWrittenAndNoTemporaryFile) {
  CopyData("stale_data");
  for (const int signal : {SIGTERM, SIGHUP}) {
    // The page file the viewer writes at its start tells that it is up.
    fs::remove(PageFile());
    auto viewer = Start("viewer");
    ASSERT_TRUE(WaitUntil([&] { return StartedUp() || !viewer->Running(); }))
        << "the viewer did not come up";
    viewer->Signal(signal);
    const std::optional<int> status = viewer->WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(History("page"), "top");
    for (const auto& entry : fs::directory_iterator(m_temp.dataDir())) {
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
  }
}

// Installed where the user may not write (by root, as a package): the viewer
// keeps its data in the user's own folder, filled from the shipped one.
TEST_F(ViewerProcessTest, AnotherUserKeepsTheDataInTheirOwnFolder) {
  constexpr uid_t kNobody = 65534;
  CopyData("stale_data");
  const fs::path home = m_temp.path() / "home";
  std::optional<uid_t> asUser;
  for (const auto& entry : fs::recursive_directory_iterator(m_temp.path())) {
    if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms(0755), fs::perm_options::add);
  }
  fs::permissions(m_temp.path(), fs::perms(0755));
  if (geteuid() == 0) {
    asUser = kNobody;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
      ASSERT_EQ(chown(entry.path().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown((m_temp.path() / "run").c_str(), kNobody, kNobody), 0);
    fs::permissions(m_temp.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
  } else {
    fs::permissions(m_temp.dataDir(), fs::perms(0555));
  }
  const fs::path own = home / ".local/share/brisca/data";
  const std::string shippedSettings = ReadFile(Settings());

  auto viewer = Start("viewer", asUser);
  // The settings are written just after the page is painted.
  ASSERT_TRUE(WaitUntil([&] {
    return (ReadFile(own / "temp.htm").ends_with("</html>") &&
            platform::ReadProfileString(own / "brisca.ini", "history", "page", "") == "top") ||
           !viewer->Running();
  }));
  ASSERT_TRUE(viewer->Running()) << ReadFile(m_temp.path() / "viewer.err");
  EXPECT_EQ(ReadFile(own / "temp.htm"), ReadFile(Fixture("book_list.htm")));
  EXPECT_EQ(platform::ReadProfileString(own / "brisca.ini", "history", "page", ""), "top");
  EXPECT_EQ(ReadFile(own / "Guide.txt"), ReadFile(Fixture("stale_data/Guide.txt")));
  // The shipped folder is as it was.
  EXPECT_EQ(ReadFile(Settings()), shippedSettings);
  EXPECT_FALSE(fs::exists(PageFile()));
  fs::permissions(m_temp.dataDir(), fs::perms(0755));
}

// A first start with no settings file, and a start on a settings file full of
// junk, both come up on an empty book list; the junk is kept as it was.
struct DataCase {
  std::string_view fixture;  // empty: the data folder is empty
  std::vector<std::string> keptLines;
};

const DataCase kDataCases[] = {
    {"", {}},
    {"junk_data",
     {"\x01\x02 junk \xff\xfe", "no equals sign here", "=value without a key", "size=abc",
      "; a comment"}},
};

TEST_F(ViewerProcessTest, StartsOnAnEmptyBookListWithoutUsableSettings) {
  for (const DataCase& c : kDataCases) {
    SCOPED_TRACE(c.fixture.empty() ? "no settings file" : c.fixture);
    fs::remove_all(m_temp.dataDir());
    fs::create_directories(m_temp.dataDir());
    if (!c.fixture.empty()) CopyData(c.fixture);

    auto viewer = Start("viewer");
    ASSERT_TRUE(viewer->Started());
    ASSERT_TRUE(WaitUntil([&] { return StartedUp() || !viewer->Running(); }))
        << "the viewer did not come up";
    ASSERT_TRUE(viewer->Running()) << ReadFile(m_temp.path() / "viewer.err");
    EXPECT_EQ(ReadFile(PageFile()), ReadFile(Fixture("empty_book_list.htm")));
    EXPECT_EQ(History("0"), "");
    const std::string settings = ReadFile(Settings());
    for (const std::string& line : c.keptLines) {
      EXPECT_NE(settings.find(line + "\r\n"), std::string::npos) << line;
    }
  }
}

TEST_F(ViewerProcessTest, SecondStartExitsSilentlyAndLeavesTheFirstRunning) {
  CopyData("stale_data");
  auto first = Start("first");
  ASSERT_TRUE(first->Started());
  // The first one holds its instance lock in the runtime folder once it is up.
  const fs::path runtime = m_temp.path() / "run";
  ASSERT_TRUE(WaitUntil([&] {
    return (StartedUp() && !fs::is_empty(runtime)) || !first->Running();
  })) << "the first viewer did not come up";
  ASSERT_TRUE(first->Running()) << ReadFile(m_temp.path() / "first.err");
  const std::string settingsBefore = ReadFile(Settings());
  const std::string pageBefore = ReadFile(PageFile());

  auto second = Start("second");
  ASSERT_TRUE(second->Started());
  const std::optional<int> status = second->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the second viewer kept running";
  ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
  const int exitCode = WEXITSTATUS(*status);
  EXPECT_EQ(exitCode, kSecondInstanceStatus);
  EXPECT_EQ(ReadFile(m_temp.path() / "second.out"), "");
  EXPECT_EQ(ReadFile(m_temp.path() / "second.err"), "");

  // The first one is as it was: still running, its page and settings untouched.
  EXPECT_TRUE(first->Running());
  EXPECT_EQ(ReadFile(Settings()), settingsBefore);
  EXPECT_EQ(ReadFile(PageFile()), pageBefore);
}

}  // namespace
}  // namespace brisca::test
