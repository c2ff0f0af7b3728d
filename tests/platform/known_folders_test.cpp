/*
 * Tests for folder lookups that follow environment variables, with freedesktop-style defaults
 * under the home folder. The first checks show the TempDir setup puts home at tmp/home and the
 * windows folder at tmp/windows.
 */
#include "platform/known_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace brisca::platform {
namespace {

TEST(KnownFolders, FollowTheEnvironmentWithFreedesktopDefaults) {
  brisca::test::TempDir tmp;
  const auto home = tmp.path() / "home";
  EXPECT_EQ(HomeFolder(), home);
  EXPECT_EQ(ApplicationsFolder(), home / ".local/share/applications");
  EXPECT_EQ(AutostartFolder(), home / ".config/autostart");
  EXPECT_EQ(DesktopFolder(), home / "Desktop");
  EXPECT_EQ(WindowsFolder(), tmp.path() / "windows");
  EXPECT_EQ(SystemFolder(), tmp.path() / "windows/system");
  // Root gets /opt as the install base and / as the drive root; any other user gets folders inside
  // home.
  EXPECT_EQ(InstallBaseFolder(),
            geteuid() == 0 ? std::filesystem::path("/opt") : home / ".local/opt");
  EXPECT_EQ(DriveRootFolder(), geteuid() == 0 ? std::filesystem::path("/") : home);

  // Unset or relative variables fall back to the documented defaults.
  setenv("XDG_DATA_HOME", "relative/share", 1);
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("BRISCA_WINDOWS_DIR");
  unsetenv("BRISCA_SYSTEM_DIR");
  EXPECT_EQ(ApplicationsFolder(), home / ".local/share/applications");
  EXPECT_EQ(AutostartFolder(), home / ".config/autostart");
  // Without BRISCA_WINDOWS_DIR the windows folder moves under home/.local/share/brisca. The system
  // folder follows it as its "system" child, and a trailing slash in the variable is not kept:
  // /srv/win/ gives /srv/win/system.
  EXPECT_EQ(WindowsFolder(), home / ".local/share/brisca/windows");
  EXPECT_EQ(SystemFolder(), home / ".local/share/brisca/windows/system");
  setenv("BRISCA_WINDOWS_DIR", "/srv/win/", 1);
  EXPECT_EQ(SystemFolder(), std::filesystem::path("/srv/win/system"));
}

// The desktop comes from XDG_DESKTOP_DIR in user-dirs.dirs, with trailing slash and CR dropped.
// "$HOMEx" is not read as $HOME, so that line and a file without the entry both fall back to
// home/Desktop.
TEST(KnownFolders, TakeTheDesktopFromUserDirs) {
  brisca::test::TempDir tmp;
  unsetenv("XDG_DESKTOP_DIR");
  const auto home = tmp.path() / "home";
  const std::pair<std::string, std::filesystem::path> cases[] = {
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n", home / "デスクトップ"},
      {"XDG_DESKTOP_DIR=\"/srv/desk/\"\r\n", "/srv/desk"},
      {"XDG_DESKTOP_DIR=\"$HOMEx\"\n", home / "Desktop"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n", home / "Desktop"}};
  for (const auto& [text, desktop] : cases) {
    tmp.WriteFile(home / ".config/user-dirs.dirs", text);
    EXPECT_EQ(DesktopFolder(), desktop) << text;
  }
}

}  // namespace
}  // namespace brisca::platform
