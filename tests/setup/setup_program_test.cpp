// The built `setup` program itself, started as the removal request starts it.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/known_folders.h"
#include "platform/registry_store.h"
#include "setup/install.h"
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

}  // namespace
}  // namespace brisca::setup::test
