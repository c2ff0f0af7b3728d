// The built `setup` program itself, started as the removal request starts it.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/known_folders.h"
#include "platform/registry_store.h"
#include "setup/folders.h"
#include "setup/install.h"
#include "setup/unattended.h"
#include "setup_fixture.h"

namespace brisca::setup::test {
namespace {

using SetupProgramTest = SetupFixture;

TEST_F(SetupProgramTest, RemovalRunFromTheSystemFolderRemovesTheInstallation) {
  const fs::path built = brisca::test::StageDir() / "setup";
  ASSERT_TRUE(fs::is_regular_file(built)) << "the setup program is missing: " << built;

  // An installation made from a setup folder that holds the real program.
  auto ctx = LoadText("[Install]\nTitle=ブリスカ\nFolder=Brisca\n1=brisca\n2=data\\本.txt\n");
  fs::copy_file(built, Source() / "setup", fs::copy_options::overwrite_existing);
  tmp.WriteFile(Source() / "brisca", "program");
  tmp.WriteFile(Source() / "data/本.txt", "book");
  ctx.installFolder = (tmp.path() / "opt/Brisca/").string();
  ctx.programsChoice = true;
  for (int step = 0; step < CopyStepCount(ctx); ++step) RunCopyStep(ctx, step);
  const std::string installed = ctx.installFolder + "setup";
  ASSERT_TRUE(fs::exists(installed));
  ASSERT_FALSE(ListTree(platform::ApplicationsFolder()).empty());

  // The request run's hand-off: the copy in the system folder, started with
  // "x" and the installed program's path.
  const fs::path copy = platform::SystemFolder() / "setup";
  fs::create_directories(copy.parent_path());
  fs::copy_file(installed, copy);
  std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen"};
  for (char** item = environ; *item != nullptr; ++item) {
    if (std::string(*item).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*item);
  }
  std::vector<char*> envp;
  for (auto& item : env) envp.push_back(item.data());
  envp.push_back(nullptr);
  std::string x = "x";
  std::string self = copy.string();
  std::string target = installed;
  char* argv[] = {self.data(), x.data(), target.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);

  const std::string key = std::string(kUninstallKeyPrefix) + "Brisca";
  const bool removed = WaitFor([&] {
    return !fs::exists(ctx.installFolder) &&
           !platform::RegKeyExists(platform::RegRoot::LocalMachine, key) &&
           ListTree(platform::ApplicationsFolder()).empty();
  });
  // The run waits for the user to close its window with the outcome.
  const bool stillRunning = waitpid(pid, nullptr, WNOHANG) == 0;
  if (stillRunning) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_TRUE(removed) << "the removal run left " << ctx.installFolder << ": "
                       << ::testing::PrintToString(ListTree(ctx.installFolder));
  EXPECT_TRUE(stillRunning) << "the removal run ended before the user closed it";
  EXPECT_TRUE(fs::exists(copy));
}

// The environment of the test with the offscreen platform, for the programs
// it starts.
std::vector<std::string> OffscreenEnvironment() {
  std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen"};
  for (char** item = environ; *item != nullptr; ++item) {
    if (std::string(*item).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*item);
  }
  return env;
}

pid_t StartProgram(std::vector<std::string> args) {
  std::vector<std::string> env = OffscreenEnvironment();
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& item : env) envp.push_back(item.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// Runs a program to its end; its exit status, or -1 when it did not end normally.
int RunToEnd(const std::vector<std::string>& args) {
  const pid_t pid = StartProgram(args);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class UnattendedProgramTest : public SetupFixture {
 protected:
  // A setup folder as the package lays it out, with the built programs and
  // the shipped setup file.
  fs::path MakePackage() {
    const fs::path package = tmp.path() / "package";
    const fs::path stage = brisca::test::StageDir();
    for (const char* file :
         {"setup", "brisca", "data/ミルテ.txt", "data/brisca.ini", "manual/brisca-manual.html",
          "icons/brisca.png", "icons/brisca-shown.png", "icons/brisca-hidden.png",
          "licence/licence-ja.txt"}) {
      EXPECT_TRUE(fs::is_regular_file(stage / file)) << "not built: " << stage / file;
      fs::create_directories((package / file).parent_path());
      fs::copy_file(stage / file, package / file);
    }
    fs::copy_file(brisca::test::SourceDir() / "res/setup/setup.INF", package / "setup.INF");
    return package;
  }
};

TEST_F(UnattendedProgramTest, InstallStartRemoveLeavesOnlyTheFilesTheViewerMade) {
  const fs::path package = MakePackage();
  const fs::path opt = tmp.path() / "opt";
  const std::string in = (opt / "Brisca").string() + "/";
  ASSERT_EQ(RunToEnd({(package / "setup").string(), "/S", "/D=" + opt.string(),
                      "/LOG=" + (tmp.path() / "install.log").string()}),
            kExitDone)
      << brisca::test::ReadFile(tmp.path() / "install.log");
  ASSERT_TRUE(fs::exists(platform::ApplicationsFolder() / "ブリスカ１のアンインストール.desktop"));

  // The installed viewer comes up on its book list.
  const pid_t viewer = StartProgram({in + "brisca"});
  ASSERT_GT(viewer, 0);
  const bool shown = WaitFor([&] {
    return brisca::test::ReadFile(in + "data/temp.htm").ends_with("</html>") ||
           waitpid(viewer, nullptr, WNOHANG) != 0;
  });
  kill(viewer, SIGTERM);
  waitpid(viewer, nullptr, 0);
  ASSERT_TRUE(shown);
  EXPECT_NE(brisca::test::ReadFile(in + "data/temp.htm").find(platform::Utf8ToCp932("ミルテ").text),
            std::string::npos);

  const std::string removeLog = (tmp.path() / "remove.log").string();
  ASSERT_EQ(RunToEnd({in + "setup", "/r", "/S", "/LOG=" + removeLog}), kExitDone)
      << brisca::test::ReadFile(removeLog);
  // What stays is what the viewer made and the installation did not (its page
  // file, when the viewer had no time to take it away): each is kept and
  // named, as the interactive removal would have asked about it.
  const std::string log = brisca::test::ReadFile(removeLog);
  for (const auto& left : ListTree(opt)) {
    EXPECT_EQ(left, "Brisca/data/temp.htm");
    EXPECT_NE(log.find("file      kept      " + opt.string() + "/" + left + "\n"),
              std::string::npos)
        << log;
  }
  if (ListTree(opt).empty()) {
    EXPECT_FALSE(fs::exists(in));
  }
  EXPECT_TRUE(ListTree(platform::ApplicationsFolder()).empty());
  EXPECT_TRUE(ListTree(platform::AutostartFolder()).empty());
  EXPECT_FALSE(fs::exists(platform::RegistryDir()));
}

TEST_F(UnattendedProgramTest, AReadOnlyFolderFailsWithStatusAndLog) {
  const fs::path package = MakePackage();
  const fs::path target = tmp.path() / "shared/Brisca";
  fs::create_directories(target);
  const fs::path logs = tmp.path() / "logs";
  fs::create_directories(logs);
  // Root writes into any folder whatever its mode: the install runs as
  // nobody, who may read the package and write only the log.
  std::vector<std::string> args;
  if (geteuid() == 0) {
    args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    fs::permissions(tmp.path(),
                    fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
  }
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  fs::permissions(logs, fs::perms::all);
  const std::string log = (logs / "install.log").string();
  args.insert(args.end(), {(package / "setup").string(), "/S",
                           "/D=" + target.parent_path().string(), "/LOG=" + log});
  EXPECT_EQ(RunToEnd(args), kExitFolderRefused);
  const std::string text = brisca::test::ReadFile(log);
  EXPECT_NE(text.find(target.string() + "/" + std::string(kNotWritable)), std::string::npos)
      << text;
  EXPECT_NE(text.find("result    3"), std::string::npos) << text;
  EXPECT_TRUE(fs::is_empty(target));
  fs::permissions(target, fs::perms::owner_all);
}

}  // namespace
}  // namespace brisca::setup::test
