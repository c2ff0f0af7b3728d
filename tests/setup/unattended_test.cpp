/*
 * Checks the command-line side of setup: how the flags are parsed, and full unattended install and
 * removal runs through RunUnattended. Each run writes a log whose lines are matched exactly, and
 * returns an exit status that tells the kind of failure. The fixture's sample setup file installs
 * into <folder>/Sample, which gives the uninstall key its Sample name. Removal runs are started
 * from the installed `setup` with /r, just as the uninstall entry starts them.
 */
#include "setup/unattended.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/delayed_delete.h"
#include "platform/known_folders.h"
#include "platform/registry_store.h"
#include "setup_fixture.h"

namespace brisca::setup::test {
namespace {

// One row per command line: args is the input, and the other fields are the expected parse
// results.
struct OptionCase {
  std::vector<std::string> args;
  bool unattended;
  bool removal;
  std::string folder;
  std::string logFile;
  std::string badOption;
};

TEST(UnattendedOptions, ReadsTheFlagsInAnyOrder) {
  // /r and /R both mean removal, but only an upper-case /S makes a run unattended. "/D=" with an
  // empty value, an unknown /Q, and a leading path are all reported as badOption.
  const OptionCase cases[] = {
      {{"/S"}, true, false, "", "", ""},
      {{"/S", "/D=/opt/My Apps", "/LOG=/tmp/a.log"}, true, false, "/opt/My Apps", "/tmp/a.log", ""},
      {{"/r", "/S"}, true, true, "", "", ""},
      {{"/S", "/R", "/LOG=x"}, true, true, "", "x", ""},
      {{"/S", "/D="}, true, false, "", "", "/D="},
      {{"/S", "/Q"}, true, false, "", "", "/Q"},
      {{"/s"}, false, false, "", "", "/s"},
      {{"/r"}, false, true, "", "", ""},
      // The removal run's path never makes a run unattended.
      {{"x", "/S"}, false, false, "", "", "x"},
  };
  for (const auto& c : cases) {
    const auto options = ParseUnattendedOptions(c.args);
    const auto name = ::testing::PrintToString(c.args);
    // IsUnattended is checked on its own, apart from the parsed options.
    EXPECT_EQ(IsUnattended(c.args), c.unattended) << name;
    EXPECT_EQ(options.removal, c.removal) << name;
    EXPECT_EQ(options.folder, c.folder) << name;
    EXPECT_EQ(options.logFile, c.logFile) << name;
    EXPECT_EQ(options.badOption, c.badOption) << name;
  }
}

class UnattendedTest : public SetupFixture {
 protected:
  std::string Log(const std::string& name) const { return (tmp.path() / name).string(); }
  // "Sample" matches the folder the sample setup file installs into.
  std::string Key() const { return std::string(kUninstallKeyPrefix) + "Sample"; }
};

TEST_F(UnattendedTest, InstallsLogsAndRemovesKeepingOnlyTheUsersFiles) {
  LoadFixture();
  const std::string in = (tmp.path() / "opt/Sample/").string();
  // /D= names the parent folder; the install lands in opt/Sample/.
  ASSERT_EQ(RunUnattended((Source() / "setup").string(),
                          {"/S", "/D=" + (tmp.path() / "opt").string(), "/LOG=" + Log("in.log")}),
            kExitDone);
  // An unattended run records no messages through the port.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ListTree(in), (std::vector<std::string>{"bin/viewer", "brisca", "data/表紙.txt",
                                                    "docs/読んでね.txt", "setup", "setup.INF"}));
  // The wizard's defaults: the programs menu and the start at log-in.
  EXPECT_FALSE(ListTree(platform::ApplicationsFolder()).empty());
  EXPECT_TRUE(fs::exists(platform::AutostartFolder() / "ブリスカ.desktop"));
  EXPECT_FALSE(fs::exists(platform::DesktopFolder() / "ブリスカ.desktop"));
  const std::string log = brisca::test::ReadFile(Log("in.log"));
  // Each log line has a kind and an action, each padded to 10 characters ("file" plus six spaces),
  // followed by the path or result.
  for (const std::string& line : std::vector<std::string>{
           "file      copied    " + in + "brisca\n", "file      copied    " + in + "setup\n",
           "launcher  made      " + platform::ApplicationsFolder().string() +
               "/ブリスカ/ブリスカのアンインストール.desktop\n",
           "registry  made      HKEY_LOCAL_MACHINE\\" + Key() + "\n",
           "result    0         インストールが完了しました。\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "in\n" << log;
  }

  // The user's own book, and the viewer's page file, are theirs to keep.
  tmp.WriteFile(in + "data/mine.txt", "my book");
  // Removal is started from the installed setup, as the uninstall entry starts it.
  ASSERT_EQ(RunUnattended(in + "setup", {"/r", "/S", "/LOG=" + Log("out.log")}), kExitDone);
  // opt/Sample stays only because it still holds the user's file.
  EXPECT_EQ(ListTree(tmp.path() / "opt"), std::vector<std::string>{"Sample/data/mine.txt"});
  EXPECT_TRUE(ListTree(platform::ApplicationsFolder()).empty());
  EXPECT_FALSE(fs::exists(platform::AutostartFolder() / "ブリスカ.desktop"));
  EXPECT_FALSE(platform::RegKeyExists(platform::RegRoot::LocalMachine, Key()));
  const std::string out = brisca::test::ReadFile(Log("out.log"));
  for (const std::string& line : std::vector<std::string>{
           "file      kept      " + in + "data/mine.txt\n",
           "file      deleted   " + in + "brisca\n",
           "registry  deleted   HKEY_LOCAL_MACHINE\\" + Key() + "\n", "result    0"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
  }
}

TEST_F(UnattendedTest, ExitStatusesSayWhatWentWrong) {
  LoadFixture();
  const std::string setup = (Source() / "setup").string();
  // An unknown flag is refused before anything is installed.
  EXPECT_EQ(RunUnattended(setup, {"/S", "/X"}), kExitBadCommandLine);
  // A log file in a missing folder also counts as a bad command line.
  EXPECT_EQ(RunUnattended(setup, {"/S", "/LOG=" + (tmp.path() / "no/such/dir/a.log").string()}),
            kExitBadCommandLine);
  // A file where the install folder would be.
  tmp.WriteFile(tmp.path() / "opt/Sample", "a file");
  // The file at opt/Sample blocks the folder, so the run is refused.
  EXPECT_EQ(RunUnattended(
                setup, {"/S", "/D=" + (tmp.path() / "opt").string(), "/LOG=" + Log("refused.log")}),
            kExitFolderRefused);
  // The log's result line gives 3 for this refused folder.
  EXPECT_NE(brisca::test::ReadFile(Log("refused.log")).find("result    3"), std::string::npos);
  fs::remove(Source() / "setup.INF");
  // Without setup.INF the run fails with kExitBadSetupFile.
  EXPECT_EQ(RunUnattended(setup, {"/S"}), kExitBadSetupFile);
  // None of these failures shows a message.
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(UnattendedTest, RemovalLeavesEverythingWhileTheProgramRuns) {
  LoadFixture();
  const std::string in = (tmp.path() / "opt/Sample/").string();
  ASSERT_EQ(
      RunUnattended((Source() / "setup").string(), {"/S", "/D=" + (tmp.path() / "opt").string()}),
      kExitDone);
  // A copy of sleep stands in for the program, so a real process runs from the installed path.
  fs::copy_file("/bin/sleep", in + "brisca", fs::copy_options::overwrite_existing);
  const auto installed = ListTree(in);
  std::string program = in + "brisca";
  std::string seconds = "60";
  char* argv[] = {program.data(), seconds.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  // Waits until the running process is detected, so the removal cannot start too early.
  ASSERT_TRUE(WaitFor([&] { return platform::IsRunningProgram(program); }));
  const int status = RunUnattended(in + "setup", {"/r", "/S", "/LOG=" + Log("busy.log")});
  // The sleeper is killed only after the removal has returned.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(status, kExitProgramRunning);
  // A removal refused while the program runs leaves the files and the uninstall key exactly as
  // they were.
  EXPECT_EQ(ListTree(in), installed);
  EXPECT_TRUE(platform::RegKeyExists(platform::RegRoot::LocalMachine, Key()));
  // The log's result line gives 5 here.
  EXPECT_NE(brisca::test::ReadFile(Log("busy.log")).find("result    5"), std::string::npos);
}

}  // namespace
}  // namespace brisca::setup::test
