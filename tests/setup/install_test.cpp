/*
 * Exercises the copy phase of installation. CopyStepCount gives the number of steps, and
 * RunCopyStep runs one of them; the steps run in order from 0, and the tests add up their results
 * as failures. Together the steps copy each [Install] entry, write .desktop launchers for the
 * chosen shortcut kinds, and record an uninstall entry naming the copied setup in the registry
 * store. A failed step shows one message and the later steps still run. The fixture supplies the
 * source folder, tmp, the recording ui and the platform folders the copies land in.
 */
#include "setup/install.h"

#include <signal.h>
#include <sys/resource.h>

#include "platform/cp932.h"
#include "platform/known_folders.h"
#include "platform/registry_store.h"
#include "setup/uninstall.h"
#include "setup_fixture.h"

namespace brisca::setup::test {
namespace {

using InstallTest = SetupFixture;

TEST_F(InstallTest, CopySequenceInstallsEveryEntryShortcutAndTheUninstallEntry) {
  // The fixture's setup file has entries for the install folder, the system folder and the Windows
  // folder, plus group launchers.
  auto ctx = LoadFixture();
  ctx.installFolder = (tmp.path() / "opt/Sample/").string();
  ctx.programsChoice = ctx.startupChoice = ctx.desktopChoice = true;
  // With all three shortcut kinds chosen, this fixture needs ten steps.
  ASSERT_EQ(CopyStepCount(ctx), 10);
  for (int step = 0; step < CopyStepCount(ctx); ++step) RunCopyStep(ctx, step);

  EXPECT_TRUE(ui.messages.empty());
  // ListTree lists files relative to the folder, sorted; "docs/読んでね.txt" is the readme under the
  // name its destination gives it.
  EXPECT_EQ(ListTree(ctx.installFolder),
            (std::vector<std::string>{"bin/viewer", "brisca", "data/表紙.txt", "docs/読んでね.txt",
                                      "setup", "setup.INF"}));
  EXPECT_EQ(brisca::test::ReadFile(ctx.installFolder + "docs/読んでね.txt"),
            "content of readme.txt");
  EXPECT_EQ(brisca::test::ReadFile(ctx.installFolder + "setup.INF"),
            brisca::test::ReadFile(Source() / "setup.INF"));
  // The system entry and the entry under the Windows folder land outside the install folder.
  EXPECT_EQ(ListTree(platform::WindowsFolder()),
            (std::vector<std::string>{"brisca/win.ini", "system/helper.dll"}));

  const auto apps = platform::ApplicationsFolder();
  EXPECT_EQ(ListTree(apps),
            (std::vector<std::string>{"ブリスカ/Viewer.desktop", "ブリスカ/ブリスカ.desktop",
                                      "ブリスカ/ブリスカのアンインストール.desktop"}));
  const std::string& in = ctx.installFolder;
  // Launchers sit in a folder named after the Title, run with the install folder as Path and share
  // the icon there. The uninstall launcher runs setup with /r.
  EXPECT_EQ(brisca::test::ReadFile(apps / "ブリスカ/ブリスカのアンインストール.desktop"),
            "[Desktop Entry]\nType=Application\nName=ブリスカのアンインストール\nComment=ブリスカの"
            "アンインストール\nExec=" +
                in + "setup /r\nPath=" + in + "\nIcon=" + in +
                "icons/brisca.png\nTerminal=false\n");
  // A percent sign in the arguments is doubled, as the desktop entry Exec key requires.
  EXPECT_EQ(brisca::test::ReadFile(apps / "ブリスカ/Viewer.desktop"),
            "[Desktop Entry]\nType=Application\nName=Viewer\nComment=Viewer\nExec=" + in +
                "bin/viewer --page 12%%\nPath=" + in + "\nIcon=" + in +
                "icons/brisca.png\nTerminal=false\n");
  // The desktop and autostart folders get the same single launcher for the main program.
  const std::string single =
      "[Desktop Entry]\nType=Application\nName=ブリスカ\nComment=ブリスカ\nExec=" + in +
      "brisca\nPath=" + in + "\nIcon=" + in + "icons/brisca.png\nTerminal=false\n";
  EXPECT_EQ(brisca::test::ReadFile(platform::DesktopFolder() / "ブリスカ.desktop"), single);
  EXPECT_EQ(brisca::test::ReadFile(platform::AutostartFolder() / "ブリスカ.desktop"), single);

  const std::string key = std::string(kUninstallKeyPrefix) + "Sample";
  EXPECT_EQ(platform::RegReadString(platform::RegRoot::LocalMachine, key, "DisplayName"),
            brisca::test::Sj("ブリスカ"));
  // The setup path is quoted before /r, so a folder with spaces still reads back as one path.
  EXPECT_EQ(platform::RegReadString(platform::RegRoot::LocalMachine, key, "UninstallString"),
            "\"" + in + "setup\" /r");

  // A later run proposes this folder again.
  EXPECT_EQ(Load().installFolder, in);
}

// Kept entries keep the user's changes on a reinstall, while other entries are copied over again.
TEST_F(InstallTest, ReinstallKeepsTheKeptFilesTheUserChangedAndReplacesTheRest) {
  auto ctx = LoadFixture();
  ctx.installFolder = (tmp.path() / "opt/Sample/").string();
  const std::string& in = ctx.installFolder;
  for (int step = 0; step < CopyStepCount(ctx); ++step) RunCopyStep(ctx, step);
  EXPECT_EQ(brisca::test::ReadFile(in + "data/表紙.txt"), "book");

  tmp.WriteFile(in + "data/表紙.txt", "a page the user wrote");
  tmp.WriteFile(in + "brisca", "old program");
  for (int step = 0; step < CopyStepCount(ctx); ++step) RunCopyStep(ctx, step);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(brisca::test::ReadFile(in + "data/表紙.txt"), "a page the user wrote");
  EXPECT_EQ(brisca::test::ReadFile(in + "brisca"), "content of brisca");
}

TEST_F(InstallTest, ThePackageKeepsOnlyTheSettingsAndTheDefaultBook) {
  tmp.WriteFile(Source() / "setup.INF",
                brisca::test::ReadFile(brisca::test::SourceDir() / "res/setup/setup.INF"));
  const auto ctx = Load();
  std::vector<std::string> kept;
  // Index -1 is the setup program and 0 its setup file, so the loop covers every entry up to
  // installCount.
  for (int i = -1; i <= ctx.installCount; ++i) {
    const auto entry = ResolveInstallEntry(ctx, i);
    ASSERT_TRUE(entry.ok) << i;
    if (entry.keep) kept.push_back(entry.source);
  }
  // Only these two are marked keep, so a reinstall replaces everything else.
  EXPECT_EQ(kept, (std::vector<std::string>{"data/ミルテ.txt", "data/brisca.ini"}));
}

TEST_F(InstallTest, MakesOnlyTheChosenShortcutsAndOneLauncherWithoutGroups) {
  auto ctx =
      LoadText("[Install]\nTitle=Sample App\nFolder=Sample\n1=run me,bin\\run me,-v \"a b\"\n");
  tmp.WriteFile(Source() / "run me", "#!/bin/sh\n");
  fs::permissions(Source() / "run me", fs::perms::owner_all);
  // setup is present in the source, so the uninstall launcher can name it.
  tmp.WriteFile(Source() / "setup", "#!/bin/sh\n");
  ctx.installFolder = (tmp.path() / "opt/Sample/").string();
  ctx.programsChoice = true;
  for (int step = 0; step < CopyStepCount(ctx); ++step) RunCopyStep(ctx, step);
  EXPECT_EQ(
      ListTree(platform::ApplicationsFolder()),
      (std::vector<std::string>{"Sample App.desktop", "Sample Appのアンインストール.desktop"}));
  EXPECT_FALSE(fs::exists(platform::DesktopFolder() / "Sample App.desktop"));
  EXPECT_FALSE(fs::exists(platform::AutostartFolder()));
  const auto text = brisca::test::ReadFile(platform::ApplicationsFolder() / "Sample App.desktop");
  // Backslashes become slashes, the path with a space is quoted, and the arguments are copied as
  // written.
  EXPECT_NE(text.find("\nExec=\"" + ctx.installFolder + "bin/run me\" -v \"a b\"\n"),
            std::string::npos)
      << text;

  // Called with true, this removes the program launchers and leaves the applications folder empty.
  UpdateShortcuts(ctx, ShortcutKind::Programs, true);
  EXPECT_TRUE(ListTree(platform::ApplicationsFolder()).empty());
}

TEST_F(InstallTest, CopyLeavesAWritableCopyAndNeverWritesThroughALink) {
  auto ctx = LoadText("[Install]\nTitle=T\nFolder=Sample\n1=ro.txt\n2=a.txt,sub\\a.txt\n");
  ctx.installFolder = (tmp.path() / "opt/Sample/").string();
  tmp.WriteFile(Source() / "ro.txt", "read only");
  // A read-only source whose copy must still let the owner write.
  fs::permissions(Source() / "ro.txt", fs::perms::owner_read | fs::perms::group_read);
  tmp.WriteFile(Source() / "a.txt", "new");
  tmp.WriteFile(tmp.path() / "outside.txt", "keep");
  fs::create_directories(ctx.installFolder + "sub");
  // The destination is a link to a file outside the install folder. Copying replaces the link
  // instead of writing through it.
  fs::create_symlink(tmp.path() / "outside.txt", ctx.installFolder + "sub/a.txt");

  EXPECT_TRUE(CopyInstallEntry(ctx, ResolveInstallEntry(ctx, 1)));
  EXPECT_TRUE(CopyInstallEntry(ctx, ResolveInstallEntry(ctx, 2)));
  EXPECT_TRUE((fs::status(ctx.installFolder + "ro.txt").permissions() & fs::perms::owner_write) !=
              fs::perms::none);
  EXPECT_FALSE(fs::is_symlink(ctx.installFolder + "sub/a.txt"));
  EXPECT_EQ(brisca::test::ReadFile(ctx.installFolder + "sub/a.txt"), "new");
  EXPECT_EQ(brisca::test::ReadFile(tmp.path() / "outside.txt"), "keep");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(InstallTest, ReportsFailedCopiesAndGoesOn) {
  auto ctx = LoadText(
      "[Install]\nTitle=T\nFolder=Sample\n1=missing.txt\n2=a.txt,blocked\\a.txt\n3=b.txt\n");
  ctx.installFolder = (tmp.path() / "opt/Sample/").string();
  tmp.WriteFile(Source() / "a.txt", "a");
  tmp.WriteFile(Source() / "b.txt", "b");
  tmp.WriteFile(ctx.installFolder + "blocked", "a file where a folder should be");
  // Failures do not stop the run: the missing source and the blocked folder each add one message,
  // and b.txt is still copied.
  for (int step = 0; step < CopyStepCount(ctx); ++step) RunCopyStep(ctx, step);
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "missing.txt のコピーに失敗しました。",
                ctx.installFolder +
                    "blocked/ - 同じ名前のファイルが既に存在するのでフォルダが作成できません。"}));
  EXPECT_EQ(brisca::test::ReadFile(ctx.installFolder + "b.txt"), "b");
}

TEST_F(InstallTest, AFullDiskFailsTheCopyAndLeavesARemovableInstallation) {
  auto ctx = LoadText(
      "[Install]\nTitle=T\nFolder=Sample\n1=big\n2=read me.html\n"
      "[Group]\n1=T,big\n2=説明書,read me.html\n");
  tmp.WriteFile(Source() / "big", std::string(256 * 1024, 'x'));
  fs::permissions(Source() / "big", fs::perms::owner_all);
  tmp.WriteFile(Source() / "read me.html", "<html></html>");
  ctx.installFolder = (tmp.path() / "opt/Sample/").string();
  const std::string& in = ctx.installFolder;
  ctx.programsChoice = true;

  // A file size limit stands in for a full disk: a write beyond it fails
  // half-way, as it does when the disk fills up.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
  // process.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // 64 KiB, a quarter of the 256 KiB big file.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int failed = 0;
  for (int step = 0; step < CopyStepCount(ctx); ++step) failed += RunCopyStep(ctx, step);
  // Restored before any check, so later writes in the test and the fixture are not limited.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(failed, 1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"big のコピーに失敗しました。"});
  // No half-written file and no launcher for the missing program; the
  // document opens through the desktop's opener, quoted.
  EXPECT_EQ(ListTree(in), (std::vector<std::string>{"read me.html", "setup", "setup.INF"}));
  const auto apps = platform::ApplicationsFolder();
  EXPECT_EQ(ListTree(apps),
            (std::vector<std::string>{"T/Tのアンインストール.desktop", "T/説明書.desktop"}));
  EXPECT_NE(brisca::test::ReadFile(apps / "T/説明書.desktop")
                .find("\nExec=xdg-open \"" + in + "read me.html\"\n"),
            std::string::npos);
  // The uninstall entry is still recorded after the failure.
  EXPECT_TRUE(platform::RegKeyExists(platform::RegRoot::LocalMachine,
                                     std::string(kUninstallKeyPrefix) + "Sample"));

  // The partial installation is removed whole.
  auto removal = MakeContext(in + "setup");
  ASSERT_TRUE(ReadSetupFile(removal));
  removal.installFolder = removal.setupFolder;
  // Removes the folder, the launchers and the registry key together.
  EXPECT_TRUE(RunUninstall(removal));
  EXPECT_FALSE(fs::exists(in));
  EXPECT_TRUE(ListTree(apps).empty());
  EXPECT_FALSE(platform::RegKeyExists(platform::RegRoot::LocalMachine,
                                      std::string(kUninstallKeyPrefix) + "Sample"));
}

TEST_F(InstallTest, NoUninstallEntryOrLauncherNamesASetupThatWasNotCopied) {
  auto ctx = LoadText("[Install]\nTitle=T\nFolder=Sample\n1=run\n");
  tmp.WriteFile(Source() / "run", "#!/bin/sh\n");
  fs::permissions(Source() / "run", fs::perms::owner_all);
  // Without setup in the source, its copy fails; that is the one counted failure.
  fs::remove(Source() / "setup");
  ctx.installFolder = (tmp.path() / "opt/Sample/").string();
  ctx.programsChoice = true;
  int failed = 0;
  for (int step = 0; step < CopyStepCount(ctx); ++step) failed += RunCopyStep(ctx, step);
  EXPECT_EQ(failed, 1);
  // Only the program launcher remains, and neither a launcher nor a registry key names the missing
  // setup.
  EXPECT_EQ(ListTree(platform::ApplicationsFolder()), std::vector<std::string>{"T.desktop"});
  EXPECT_FALSE(platform::RegKeyExists(platform::RegRoot::LocalMachine,
                                      std::string(kUninstallKeyPrefix) + "Sample"));
}

}  // namespace
}  // namespace brisca::setup::test
