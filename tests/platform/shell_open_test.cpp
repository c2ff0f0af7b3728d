/*
 * Tests OpenWithShell and StartDetached by having them start a shell script that appends its
 * working folder and each argument to a record file. BRISCA_OPENER is pointed at that script for
 * the duration of a test. Launched programs run independently, so each test polls the record file
 * and then compares sorted lines. Each test also checks that no child process is left for the test
 * to reap.
 */
#include "platform/shell_open.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace brisca::platform {
namespace {

using test::ReadFile;
using test::TempDir;

// Waits until `file` holds `lines` complete lines. Launched programs run on
// their own, so the test waits on what they leave behind; the limit only keeps
// a broken launcher from hanging the run.
std::vector<std::string> WaitForLines(const std::filesystem::path& file, std::size_t lines) {
  // Counting '\n' means a line still being written is not counted; after the time limit, whatever
  // lines exist are returned, so the comparison fails instead of waiting forever.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const std::string text = ReadFile(file);
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines ||
        std::chrono::steady_clock::now() > giveUp) {
      std::vector<std::string> result;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) result.push_back(line);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A launcher that appends its working folder and arguments to a record file.
std::filesystem::path WriteRecorder(const TempDir& dir, const std::filesystem::path& record) {
  const auto script = dir.path() / "recorder";
  // Writes one "folder|argument" line per argument and appends with >>, so several launches share
  // one record; the record path is placed inside single quotes.
  dir.WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|%s\\n' \"$(pwd)\" \"$a\" >> '" +
                            record.string() + "'; done\n");
  // owner_all includes the execute bit, which the launcher needs in order to be run as a program.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

// Sets an environment variable for one scope and, on destruction, restores the earlier value or
// unsets it if there was none; m_name is kept as a pointer, so the name must outlive the guard.
class EnvGuard {
 public:
  EnvGuard(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvGuard() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(OpenWithShell, HandsItemsToTheLauncherAndRefusesMissingFiles) {
  TempDir dir;
  const auto record = dir.path() / "record.txt";
  EnvGuard opener("BRISCA_OPENER", WriteRecorder(dir, record).string());
  const auto manual = dir.path() / "ブリスカ manual.htm";
  dir.WriteFile(manual, "<html>");

  struct Case {
    std::string item;
    bool expected;
  };
  // Empty items, missing files given as paths or as file URLs, and a Windows-style path are
  // refused; existing files, given either way, and web and mail URLs are passed to the launcher.
  const Case cases[] = {
      {"", false},
      {(dir.path() / "missing.htm").string(), false},
      {"missing-relative.htm", false},
      {"file://" + (dir.path() / "missing.htm").string(), false},
      {"C:\\x\\brisca.hlp", false},
      {manual.string(), true},
      {"file://" + (dir.path() / "%E3%83%96%E3%83%AA%E3%82%B9%E3%82%AB manual.htm").string(), true},
      {"http://example.com/a b?q=1&r=\"x\"", true},
      {"https://example.com/", true},
      {"mailto:someone@example.com", true},
  };
  std::vector<std::string> launched;
  for (const auto& c : cases) {
    EXPECT_EQ(OpenWithShell(c.item), c.expected) << c.item;
    // The expected line is the test's current folder plus the item exactly as given, so the
    // launcher must get the item unchanged and run in the caller's folder.
    if (c.expected) launched.push_back(std::filesystem::current_path().string() + "|" + c.item);
  }
  auto lines = WaitForLines(record, launched.size());
  // Launches run concurrently and may append in any order, so both lists are sorted before
  // comparing.
  std::sort(lines.begin(), lines.end());
  std::sort(launched.begin(), launched.end());
  EXPECT_EQ(lines, launched);

  // The launcher was started as a grandchild: nothing is left to reap here.
  errno = 0;
  // With WNOHANG, -1 and ECHILD together mean the process has no children at all, not merely none
  // that have finished.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// Whether the launcher itself starts does not affect the result; only the check on the item
// decides it.
TEST(OpenWithShell, ALauncherThatCannotStartStillCountsAsOpened) {
  TempDir dir;
  EnvGuard opener("BRISCA_OPENER", (dir.path() / "no-such-launcher").string());
  EXPECT_TRUE(OpenWithShell("http://example.com/"));
  EXPECT_FALSE(OpenWithShell((dir.path() / "missing").string()));
}

TEST(StartDetached, RunsInTheWorkingFolderAndReportsExecFailure) {
  TempDir dir;
  const auto record = dir.path() / "record.txt";
  const auto program = WriteRecorder(dir, record);
  const auto work = dir.path() / "work folder";
  std::filesystem::create_directory(work);

  // An argument that contains a space arrives as a single argument, and the script's pwd is the
  // given working folder.
  ASSERT_TRUE(StartDetached(program, {"/x", "two words"}, work));
  EXPECT_EQ(WaitForLines(record, 2),
            (std::vector<std::string>{work.string() + "|/x", work.string() + "|two words"}));

  const auto notExecutable = dir.path() / "plain.txt";
  dir.WriteFile(notExecutable, "text");
  // A missing program, a file without execute permission and a missing working folder are each
  // reported as false to the caller.
  EXPECT_FALSE(StartDetached(dir.path() / "missing-program", {}));
  EXPECT_FALSE(StartDetached(notExecutable, {}));
  EXPECT_FALSE(StartDetached(program, {}, dir.path() / "missing-folder"));
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace brisca::platform
