/*
 * Tests the removal side of setup inside the sandbox that SetupFixture provides. Most cases first
 * install the sample through every copy step. They then read the installed setup program back into
 * a fresh context whose install folder is its setup folder, and run RunUninstall,
 * DeleteFolderTree, RequestRemoval or ScheduleSelfDelete on it. The fixture's ui records every
 * message and hands out the queued answers in order, so each expected message list lines up with
 * the answers given. Results are checked on the file tree, the folder tree, the registry store and
 * the shortcut folders.
 */
#include "setup/uninstall.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/cp932.h"
#include "platform/delayed_delete.h"
#include "platform/known_folders.h"
#include "platform/registry_store.h"
#include "setup/install.h"
#include "setup_fixture.h"

namespace brisca::setup::test {
namespace {

using platform::MsgResult;
using platform::RegRoot;

// Adds an install helper, a folder listing and the expected Reg-section messages to the fixture's
// temporary tree and recorded ui.
class UninstallTest : public SetupFixture {
 protected:
  // Installs the sample with every shortcut and returns the context the
  // removal run builds from the installed setup program.
  SetupContext Install() {
    auto ctx = LoadFixture();
    // The trailing slash matters: later paths are built by plain string concatenation, as in
    // installFolder + "setup".
    ctx.installFolder = (tmp.path() / "opt/Sample/").string();
    // All three shortcut choices are on, so the removal has a programs, startup and desktop entry
    // to delete.
    ctx.programsChoice = ctx.startupChoice = ctx.desktopChoice = true;
    for (int step = 0; step < CopyStepCount(ctx); ++step) RunCopyStep(ctx, step);
    // The removal context is built anew from the installed setup program, so the test sees what
    // the installed copy reads back rather than the install-time context.
    auto removal = MakeContext(ctx.installFolder + "setup");
    EXPECT_TRUE(ReadSetupFile(removal));
    // Removal works on the folder that the setup program sits in.
    removal.installFolder = removal.setupFolder;
    return removal;
  }
  // Every folder below `folder`, relative and sorted.
  static std::vector<std::string> Folders(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error-code overloads a missing or unreadable folder ends the walk instead of
    // throwing, so a missing folder gives an empty list.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      // Links to folders are not listed, so a link pointing elsewhere never counts as a folder
      // left in the install.
      if (it->is_directory(ec) && !it->is_symlink(ec)) {
        names.push_back(it->path().lexically_relative(folder).string());
      }
    }
    // Sorting makes comparisons independent of the order the file system returns entries in.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string UninstallKey() const { return std::string(kUninstallKeyPrefix) + "Sample"; }
  // The sample's Reg section holds two bad values, reported before anything else.
  std::vector<std::string> After(std::vector<std::string> texts) const {
    // Both lines go first, which matches the two Ok answers the tests queue ahead of their own
    // answers.
    texts.insert(texts.begin(), 2, "Regセクションがおかしいです。");
    return texts;
  }
};

TEST_F(UninstallTest, AsksBeforeEveryUnlistedFileAndReportsWhatIsLeft) {
  // Holds one answer to the question about the unlisted book, with the expected result, files and
  // folders left, and whether a folder failure is reported.
  struct AnswerCase {
    MsgResult answer;
    bool success;
    std::vector<std::string> left;
    std::vector<std::string> folders;
    bool folderMessage;
  };
  // The kept book holds only its own folder back; the emptied folders
  // around it still go. Cancel leaves the rest of the walk undone.
  const AnswerCase cases[] = {
      {MsgResult::Yes, true, {}, {}, false},
      {MsgResult::No, false, {"data/mybook.txt"}, {"data"}, true},
      {MsgResult::Cancel, false, {"data/mybook.txt"}, {"data", "docs"}, false},
  };
  // Each case installs afresh, and opt is removed at the end of the loop so the next install
  // starts empty.
  for (const auto& c : cases) {
    ui.messages.clear();
    const auto ctx = Install();
    const std::string in = ctx.installFolder;
    // mybook.txt is not in the install list, so the removal asks about it. No question for
    // brisca.GID appears in any case, so that file goes without one.
    tmp.WriteFile(in + "data/mybook.txt", "a book the user registered");
    tmp.WriteFile(in + "brisca.GID", "help index");
    // The two Ok answers take the two Reg-section messages, and the third answers the book
    // question.
    ui.answers = {MsgResult::Ok, MsgResult::Ok, c.answer};

    const bool success = RunUninstall(ctx);
    EXPECT_EQ(success, c.success);
    EXPECT_EQ(ListTree(in), c.left);
    // With No, data stays because it holds the book, while docs is emptied and removed. With
    // Cancel the walk stops, so docs stays as well.
    EXPECT_EQ(Folders(in), c.folders);
    std::vector<std::string> expected = {in +
                                         "data/mybook.txt - このファイルを削除してもいいですか？"};
    // Only the No case reports that data/ could not be removed; Cancel ends the walk before any
    // folder is tried.
    if (c.folderMessage) expected.push_back(in + "data/ - ディレクトリの削除に失敗しました");
    EXPECT_EQ(MessageTexts(), After(expected));
    // messages[2] is the book question, which comes after the two Reg-section messages.
    EXPECT_EQ(ui.messages[2].caption, "ブリスカ");
    EXPECT_EQ(ui.messages[2].buttons, platform::MsgButtons::YesNoCancel);
    // The install folder itself is gone exactly when nothing is left in it.
    EXPECT_EQ(fs::exists(in), !c.left.empty());
    EXPECT_EQ(RemovalOutcome(ctx, success),
              success ? "ブリスカのアンインストールが完了しました。"
                      : in + " にはまだファイルが残っています。後で削除してください。");

    // The system folder's file stays; everything else of the install goes.
    EXPECT_EQ(ListTree(platform::WindowsFolder()), std::vector<std::string>{"system/helper.dll"});
    EXPECT_FALSE(platform::RegKeyExists(RegRoot::LocalMachine, UninstallKey()));
    EXPECT_TRUE(ListTree(platform::ApplicationsFolder()).empty());
    EXPECT_TRUE(ListTree(platform::DesktopFolder()).empty());
    EXPECT_TRUE(ListTree(platform::AutostartFolder()).empty());
    // Clears what is left so the next case's install starts from an empty folder.
    fs::remove_all(tmp.path() / "opt");
  }
}

TEST_F(UninstallTest, KeepsOnlyTheFoldersOnTheWayToKeptFiles) {
  // No install here: DeleteFolderTree runs directly on a tree built by hand.
  const auto ctx = LoadFixture();
  const std::string in = (tmp.path() / "opt/Sample/").string();
  for (const char* file :
       {"a/b/keep.txt", "a/b/drop.txt", "a/c/d/drop.txt", "a/drop.txt", "e/f/drop.txt", "z.txt"}) {
    tmp.WriteFile(in + file, "user file");
  }
  // A chain of empty folders with no files, which must go without any question.
  fs::create_directories(in + "a/empty/deeper");
  // In walk order: a/b/drop, a/b/keep, a/c/d/drop, a/drop, e/f/drop, z.
  ui.answers = {MsgResult::Yes, MsgResult::No,  MsgResult::Yes,
                MsgResult::Yes, MsgResult::Yes, MsgResult::Yes};

  // The call returns false because one file is kept.
  EXPECT_FALSE(DeleteFolderTree(ctx, in));
  EXPECT_EQ(ListTree(in), std::vector<std::string>{"a/b/keep.txt"});
  // Only a and a/b stay, because they lead to keep.txt. a/c/d, a/empty/deeper and e/f are removed.
  EXPECT_EQ(Folders(in), (std::vector<std::string>{"a", "a/b"}));
  const auto texts = MessageTexts();
  // There are seven messages: six file questions plus one failure for a/b/. Folder a gets no
  // message of its own.
  ASSERT_EQ(texts.size(), 7u);
  // texts[0] asks about a/b/drop.txt, and texts[1] is the keep question answered No. The folder
  // failure follows it at once.
  EXPECT_EQ(texts[1], in + "a/b/keep.txt - このファイルを削除してもいいですか？");
  EXPECT_EQ(texts[2], in + "a/b/ - ディレクトリの削除に失敗しました");
  EXPECT_EQ(texts[6], in + "z.txt - このファイルを削除してもいいですか？");
}

TEST_F(UninstallTest, DeletesRegKeysAndRejectsBadValues) {
  // The keys are written before the install: one below the program's own key, an unrelated
  // sibling, one under LocalMachine and a file-type key under ClassesRoot.
  for (const auto& [root, key] : std::vector<std::pair<RegRoot, std::string>>{
           {RegRoot::CurrentUser, "Software\\Corvane Lab\\Brisca\\Sub"},
           {RegRoot::CurrentUser, "Software\\Other"},
           {RegRoot::LocalMachine, "SOFTWARE\\Keep"},
           {RegRoot::ClassesRoot, ".brisca"}}) {
    ASSERT_TRUE(platform::RegWriteString(root, key, "v", "x"));
  }
  const auto ctx = Install();
  EXPECT_TRUE(RunUninstall(ctx));
  // Only the two Reg-section messages appear; the removal itself asks nothing here.
  EXPECT_EQ(MessageTexts(), After({}));
  // The program's key goes together with its subkey, while the parent key stays.
  EXPECT_FALSE(platform::RegKeyExists(RegRoot::CurrentUser, "Software\\Corvane Lab\\Brisca"));
  EXPECT_TRUE(platform::RegKeyExists(RegRoot::CurrentUser, "Software\\Corvane Lab"));
  EXPECT_TRUE(platform::RegKeyExists(RegRoot::CurrentUser, "Software\\Other"));
  EXPECT_TRUE(platform::RegKeyExists(RegRoot::LocalMachine, "SOFTWARE\\Keep"));
  // The .brisca key under ClassesRoot is removed as well, while the unrelated keys above stay.
  EXPECT_FALSE(platform::RegKeyExists(RegRoot::ClassesRoot, ".brisca"));
}

TEST_F(UninstallTest, StopsWhenTheMainProgramCannotBeDeleted) {
  // A folder in the program's place cannot be deleted as a file: the entries
  // after it have gone, the program, setup and the uninstall entry stay.
  const auto ctx = Install();
  const std::string in = ctx.installFolder;
  const std::string program = in + "brisca";
  // Puts a folder holding a file in the program's place, so deleting it as a file fails.
  fs::remove(program);
  tmp.WriteFile(program + "/busy", "x");

  // The messages are the skip notice and then the stop notice. After that the program folder,
  // setup and setup.INF are all that is left.
  EXPECT_FALSE(RunUninstall(ctx));
  EXPECT_EQ(
      MessageTexts(),
      After({program + "の削除に失敗しました。このファイルをスキップして処理を続行します。",
             program + " の削除に失敗しました。ブリスカを終了して、もう一度アンインストールをやり直"
                       "してください。"}));
  EXPECT_EQ(ListTree(in), (std::vector<std::string>{"brisca/busy", "setup", "setup.INF"}));
  // The uninstall entry stays, so the removal can be run again later.
  EXPECT_TRUE(platform::RegKeyExists(RegRoot::LocalMachine, UninstallKey()));
  EXPECT_FALSE(ListTree(platform::ApplicationsFolder()).empty());
}

TEST_F(UninstallTest, ARunningProgramStopsTheRemovalBeforeAnythingIsDeleted) {
  const auto ctx = Install();
  const std::string in = ctx.installFolder;
  const std::string program = in + "brisca";
  // A copy of sleep runs under the program's path for up to 60 seconds.
  fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
  fs::permissions(program, fs::perms::owner_all);
  // Takes a snapshot of the install tree to compare with after the refused removal.
  const auto installed = ListTree(in);
  // A value under the program's key shows whether the Reg removal ran.
  ASSERT_TRUE(platform::RegWriteDword(RegRoot::CurrentUser, "Software\\Corvane Lab\\Brisca",
                                      "KEY_CODE", 10));
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("60"), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  // Waits, with a deadline, until the platform sees the program running, so the removal cannot
  // race the spawn.
  ASSERT_TRUE(WaitFor([&] { return platform::IsRunningProgram(program); }))
      << program << " is not seen running";

  EXPECT_FALSE(RunUninstall(ctx));
  // The process is killed and reaped right after the call, so no child outlives the test.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // Unlike the other runs, the two Reg-section messages do not appear: the removal stops before
  // they are reported.
  EXPECT_EQ(
      MessageTexts(),
      (std::vector<std::string>{
          program + "の削除に失敗しました。このファイルをスキップして処理を続行します。",
          program + " の削除に失敗しました。ブリスカを終了して、もう一度アンインストールをやり直し"
                    "てください。"}));
  // The settings, the default book and the Reg keys are as they were.
  EXPECT_EQ(ListTree(in), installed);
  EXPECT_EQ(
      platform::RegReadDword(RegRoot::CurrentUser, "Software\\Corvane Lab\\Brisca", "KEY_CODE"),
      10u);
  EXPECT_TRUE(platform::RegKeyExists(RegRoot::LocalMachine, UninstallKey()));
}

TEST_F(UninstallTest, NeverFollowsALinkOutOfTheInstallFolder) {
  const auto ctx = Install();
  const std::string in = ctx.installFolder;
  const fs::path elsewhere = tmp.path() / "elsewhere";
  tmp.WriteFile(elsewhere / "読んでね.txt", "not installed here");
  tmp.WriteFile(elsewhere / "other.txt", "keep");
  // docs becomes a link to a folder outside the install, and other-link becomes a link to a file
  // there.
  fs::remove_all(in + "docs");
  fs::create_directory_symlink(elsewhere, in + "docs");
  fs::create_symlink(elsewhere / "other.txt", in + "other-link");

  EXPECT_FALSE(RunUninstall(ctx));
  // The file reached through the docs link is refused, and both links are asked about like files.
  // Afterwards the install folder is gone while both targets outside stay.
  EXPECT_EQ(MessageTexts(),
            After({in + "docs/読んでね.txt - インストール先の外にあるため削除しません。",
                   in + "docs - このファイルを削除してもいいですか？",
                   in + "other-link - このファイルを削除してもいいですか？"}));
  EXPECT_FALSE(fs::exists(in));
  EXPECT_EQ(ListTree(elsewhere), (std::vector<std::string>{"other.txt", "読んでね.txt"}));
}

TEST_F(UninstallTest, RefusesToWalkTheHomeRootOrBaseFolder) {
  // A minimal setup file is enough, because the refusal does not depend on the install list.
  auto ctx = LoadText("[Install]\nTitle=T\nFolder=Sample\n");
  tmp.WriteFile(Home() / "precious.txt", "keep");
  for (const auto& folder :
       {Home().string() + "/", platform::InstallBaseFolder().string() + "/", std::string("/")}) {
    ui.messages.clear();
    // Makes sure each folder exists before the call.
    fs::create_directories(folder);
    EXPECT_FALSE(DeleteFolderTree(ctx, folder)) << folder;
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{folder + " - このフォルダは削除の対象にできません。"});
  }
  // The refusal touched nothing in home.
  EXPECT_EQ(brisca::test::ReadFile(Home() / "precious.txt"), "keep");
}

TEST_F(UninstallTest, RemovalRequestCopiesItselfAndStartsTheCopy) {
  auto ctx = LoadText("[Install]\nTitle=T\nFolder=Sample\n");
  // The script writes its arguments to a temporary file and then renames it, so started only
  // appears once the write is complete.
  tmp.WriteFile(Source() / "setup",
                "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started.tmp\"\n"
                "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started\"\n");
  fs::permissions(Source() / "setup", fs::perms::owner_all);
  const fs::path system = platform::SystemFolder();

  // On Cancel nothing is copied into the system folder.
  ui.answers = {MsgResult::Cancel};
  EXPECT_FALSE(RequestRemoval(ctx));
  EXPECT_FALSE(fs::exists(system / "setup"));

  ui.answers = {MsgResult::Ok};
  // On Ok the setup program is copied into the system folder and the copy is started.
  EXPECT_TRUE(RequestRemoval(ctx));
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text,
            "ブリスカのインストールを削除します。まだ起動している場合は、終了してからOKボタンを押し"
            "てください。");
  EXPECT_EQ(ui.messages[1].caption, "ブリスカのインストール");
  EXPECT_EQ(ui.messages[1].buttons, platform::MsgButtons::OkCancel);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(system / "started"); }))
      << "the copy in the system folder did not start";
  // The copy was started with x followed by the original setup program's path.
  EXPECT_EQ(brisca::test::ReadFile(system / "started"),
            "x " + (Source() / "setup").string() + "\n");

  // With the source left readable only by its owner, the request reports that the removal program
  // could not be started.
  fs::permissions(Source() / "setup", fs::perms::owner_read);
  ui.messages.clear();
  ui.answers = {MsgResult::Ok};
  EXPECT_FALSE(RequestRemoval(ctx));
  EXPECT_EQ(MessageTexts().back(),
            "アンインストール用プログラムの起動に失敗しました。手動で削除してください。");
}

TEST_F(UninstallTest, LeavesNoEmptyRegistryOrSystemFolderBehind) {
  // One program file, plus one Reg key under LocalMachine that the removal must delete.
  auto ctx = LoadText(
      "[Install]\nTitle=T\nFolder=Sample\n1=setup,bin\\run\n"
      "[Reg]\n1=HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Lab\\Brisca\n");
  ctx.installFolder = (tmp.path() / "opt/Sample/").string();
  ctx.programsChoice = true;
  for (int step = 0; step < CopyStepCount(ctx); ++step) RunCopyStep(ctx, step);
  // The viewer's own value, written when its window came back from the tray.
  ASSERT_TRUE(platform::RegWriteDword(RegRoot::LocalMachine, "SOFTWARE\\Corvane Lab\\Brisca",
                                      "KEY_CODE", 10));
  // The request run's copy in the system folder.
  const fs::path copy = platform::SystemFolder() / "setup";
  // Creates the system folder and the copy in it, as the request run would.
  fs::create_directories(copy.parent_path());
  fs::copy_file(ctx.installFolder + "setup", copy);

  auto removal = MakeContext(ctx.installFolder + "setup");
  ASSERT_TRUE(ReadSetupFile(removal));
  removal.installFolder = removal.setupFolder;
  EXPECT_TRUE(RunUninstall(removal));
  // Once the copy deletes itself, nothing is left in the store, the system folder or the windows
  // folder, so all three must be gone.
  ScheduleSelfDelete(copy.string());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(fs::exists(platform::RegistryDir()));
  EXPECT_FALSE(fs::exists(platform::SystemFolder()));
  EXPECT_FALSE(fs::exists(platform::WindowsFolder()));

  // A store that still holds someone else's value stays.
  ASSERT_TRUE(platform::RegWriteString(RegRoot::CurrentUser, "Software\\Other", "v", "x"));
  // Installs again over the emptied sandbox.
  for (int step = 0; step < CopyStepCount(ctx); ++step) RunCopyStep(ctx, step);
  EXPECT_TRUE(RunUninstall(removal));
  // Only the current-user store file remains, because it still holds Software\Other.
  EXPECT_EQ(ListTree(platform::RegistryDir()), std::vector<std::string>{"HKEY_CURRENT_USER.reg"});
}

TEST_F(UninstallTest, TheRemovalProgramDeletesItself) {
  tmp.WriteFile(tmp.path() / "system/setup", "copy");
  // The file is gone as soon as the call returns.
  ScheduleSelfDelete((tmp.path() / "system/setup").string());
  EXPECT_FALSE(fs::exists(tmp.path() / "system/setup"));
}

}  // namespace
}  // namespace brisca::setup::test
