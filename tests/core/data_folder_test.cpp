// Which data folder the viewer writes into. The cases that matter are about
// permissions, which root passes: each runs in a child process that, when the
// tests run as root, becomes the user nobody first.

#include "core/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/settings.h"
#include "platform/program_folder.h"
#include "support/temp_dir.h"

namespace brisca::core {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Runs `check` as another user than the folders' owner (nobody when root,
// else the current user with the folders' write bits removed by the test)
// and returns whether every expectation in it held.
bool RunAsAnotherUser(const std::function<bool()>& check) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shipped data folder: settings, a book, a stale page file and a
    // file that is neither.
    m_temp.WriteFile(m_temp.dataDir() / "brisca.ini", "[book]\r\n0=1\r\n1=Guide\r\n");
    m_temp.WriteFile(m_temp.dataDir() / "Guide.txt", "[#]shipped\r\n");
    m_temp.WriteFile(m_temp.dataDir() / "temp.htm", "old page");
    m_temp.WriteFile(m_temp.dataDir() / "notes.doc", "x");
    // Everyone may read and walk the temporary folder; only its owner writes.
    for (const auto& entry : fs::recursive_directory_iterator(m_temp.path())) {
      fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    }
    fs::permissions(m_temp.path(), fs::perms(0755));
    m_userHome = m_temp.path() / "other";
    fs::create_directories(m_userHome);
    if (geteuid() == 0) {
      chown(m_userHome.c_str(), kNobody, kNobody);
    } else {
      fs::permissions(m_temp.dataDir(), fs::perms(0555));
    }
    setenv("HOME", m_userHome.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
  }
  void TearDown() override { fs::permissions(m_temp.dataDir(), fs::perms(0755)); }

  fs::path UserData() const { return m_userHome / ".local/share/brisca/data"; }

  test::TempDir m_temp;
  fs::path m_userHome;
};

TEST_F(DataFolderTest, AWritableProgramFolderKeepsItsOwnData) {
  fs::permissions(m_temp.dataDir(), fs::perms(0755));
  EXPECT_EQ(DataFolder().folder, m_temp.dataDir());
  EXPECT_TRUE(DataFolder().writable);
  EXPECT_FALSE(DataFolder().perUser);
  EXPECT_EQ(SettingsPath(), m_temp.dataDir() / "brisca.ini");
  EXPECT_FALSE(fs::exists(UserData()));
}

TEST_F(DataFolderTest, AnotherUserGetsACopyInTheirOwnFolder) {
  // A book the user already has stays theirs.
  const fs::path user = UserData();
  EXPECT_TRUE(RunAsAnotherUser([&] {
    fs::create_directories(user);
    m_temp.WriteFile(user / "Guide.txt", "[#]mine\r\n");
    const DataFolderChoice& data = DataFolder();
    return data.folder == user && data.writable && data.perUser &&
           SettingsPath() == user / "brisca.ini" && PageFilePath() == user / "temp.htm" &&
           ModulePath("data") == user && ModulePath("data\\x.txt") == user / "x.txt" &&
           ModulePath("icons/brisca.png") == platform::ProgramFolder() / "icons/brisca.png" &&
           test::ReadFile(user / "brisca.ini") == "[book]\r\n0=1\r\n1=Guide\r\n" &&
           test::ReadFile(user / "Guide.txt") == "[#]mine\r\n" && !fs::exists(user / "temp.htm") &&
           !fs::exists(user / "notes.doc") &&
           WriteIniString(SettingsPath(), "history", "page", "5") &&
           ReadIniString(SettingsPath(), "history", "page") == "5";
  }));
  // The shipped files are as they were.
  EXPECT_EQ(test::ReadFile(m_temp.dataDir() / "brisca.ini"), "[book]\r\n0=1\r\n1=Guide\r\n");
}

TEST_F(DataFolderTest, WithNeitherFolderWritableTheShippedFilesAreRead) {
  fs::permissions(m_userHome, fs::perms(0555));
  const fs::path user = UserData();
  const fs::path shipped = m_temp.dataDir();
  EXPECT_TRUE(RunAsAnotherUser([&] {
    const DataFolderChoice& data = DataFolder();
    return data.folder == shipped && !data.writable && !data.perUser && data.userFolder == user &&
           ReadIniString(SettingsPath(), "book", "1") == "Guide" &&
           !WriteIniString(SettingsPath(), "history", "page", "5");
  }));
  fs::permissions(m_userHome, fs::perms(0755));
}

}  // namespace
}  // namespace brisca::core
