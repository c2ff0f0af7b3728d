/*
 * Checks CheckInstallFolder, which takes a context loaded from setup text with Folder=Sample, plus
 * a typed folder. It either stores the completed folder, ending in "/", in ctx.installFolder and
 * returns true, or shows one error message and leaves that field as it was. The same check probes
 * whether the folder can be written and asks about low free space through ctx.freeSpace and the
 * fixture's queued answers. IsProtectedFolder lists folders that removal must not touch, and
 * SetupFixture supplies tmp, the recording ui and LoadText.
 */
#include "setup/folders.h"

#include "platform/known_folders.h"
#include "setup_fixture.h"

namespace brisca::setup::test {
namespace {

using platform::MsgResult;

constexpr std::string_view kRootRefused = "ルートディレクトリにはインストールできません。";
constexpr std::string_view kNeedAbsolute =
    "「/opt/Soft」のように、ドライブ名も含めた正しいパス名を指定してください。";

using CheckInstallFolderTest = SetupFixture;

struct TypedCase {
  std::string typed;     // "~" stands for the temporary folder
  std::string accepted;  // the install folder afterwards; empty when refused
  std::string message;   // the one message shown, if any
};

TEST_F(CheckInstallFolderTest, CompletesOrRefusesTypedFolders) {
  const std::string t = tmp.path().string();
  // Dot segments are resolved first, so "~/x/./y/../Sample" becomes "~/x/Sample/". Relative, empty
  // and blank input all get the absolute-path message, and a folder with characters Shift-JIS
  // lacks is refused with the folder quoted in the message.
  const TypedCase cases[] = {
      {"~/Apps", "~/Apps/Sample/", ""},
      {"~/Apps/", "~/Apps/Sample/", ""},
      {"~/Tools/Sample2", "~/Tools/Sample2/", ""},
      {"~/x/./y/../Sample", "~/x/Sample/", ""},
      {"Apps/Sample", "", std::string(kNeedAbsolute)},
      {"", "", std::string(kNeedAbsolute)},
      {"  ", "", std::string(kNeedAbsolute)},
      {"~/Sample/../../../../../../../../..", "", std::string(kRootRefused)},
      {"~/home/Sample/..", "", std::string(kRootRefused)},
      {"~/😀/Sample", "",
       "~/😀/Sample/ - Shift-JIS で表せない文字を含むフォルダにはインストールできません。"},
  };
  // Replaces only a leading "~" with the temporary folder, so each case can be written relative to
  // it.
  auto expand = [&](std::string text) {
    if (!text.empty() && text[0] == '~') text.replace(0, 1, t);
    return text;
  };
  for (const auto& c : cases) {
    ui.messages.clear();
    // A fresh context for each case keeps the proposed folder independent of earlier accepts.
    auto ctx = LoadText("[Install]\nTitle=T\nFolder=Sample\n");
    const std::string before = ctx.installFolder;
    const bool ok = CheckInstallFolder(ctx, expand(c.typed));
    EXPECT_EQ(ok, !c.accepted.empty()) << c.typed;
    // On refusal, the folder proposed by the setup text stays untouched.
    EXPECT_EQ(ctx.installFolder, ok ? expand(c.accepted) : before) << c.typed;
    if (c.message.empty()) {
      EXPECT_TRUE(ui.messages.empty()) << c.typed;
    } else {
      ASSERT_EQ(ui.messages.size(), 1u) << c.typed;
      EXPECT_EQ(ui.messages[0].text, expand(c.message));
      EXPECT_EQ(ui.messages[0].icon, platform::MsgIcon::Error);
    }
    // Checking leaves no install folder behind.
    if (ok) {
      EXPECT_FALSE(fs::exists(ctx.installFolder)) << c.typed;
    }
  }
}

TEST_F(CheckInstallFolderTest, ATypedTildeIsTheHomeFolder) {
  // CheckInstallFolder expands "~" itself, so "~" alone becomes the home folder plus "/Sample/".
  for (const std::string typed : {"~/Apps", "~"}) {
    auto ctx = LoadText("[Install]\nTitle=T\nFolder=Sample\n");
    ASSERT_TRUE(CheckInstallFolder(ctx, typed)) << typed;
    EXPECT_EQ(ctx.installFolder, platform::HomeFolder().string() + typed.substr(1) + "/Sample/");
  }
}

TEST_F(CheckInstallFolderTest, RefusesAnExistingFolderThatCannotBeWritten) {
  // No one, root included, can make a file in /proc/sys; a user's own
  // read-only folder is tested by the unattended install run as another user.
  auto ctx = LoadText("[Install]\nTitle=T\nFolder=sys\n");
  // Checks the precondition, so a system without /proc/sys fails here rather than at the check.
  ASSERT_TRUE(fs::is_directory("/proc/sys"));
  EXPECT_FALSE(CheckInstallFolder(ctx, "/proc/sys"));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"/proc/sys/" + std::string(kNotWritable)});
  // A folder that can be written is left as it was: the probe file is gone.
  const auto writable = tmp.path() / "sys";
  fs::create_directories(writable);
  EXPECT_TRUE(CheckInstallFolder(ctx, writable.string()));
  EXPECT_TRUE(fs::is_empty(writable));
}

TEST_F(CheckInstallFolderTest, RefusesWhereAFileHasTheFolderName) {
  auto ctx = LoadText("[Install]\nTitle=T\nFolder=Sample\n");
  // A regular file sits exactly where Apps/Sample would be created.
  tmp.WriteFile(tmp.path() / "Apps/Sample", "a file");
  EXPECT_FALSE(CheckInstallFolder(ctx, (tmp.path() / "Apps").string()));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            (tmp.path() / "Apps/Sample/").string() +
                " - 同じ名前のファイルが既に存在するのでフォルダが作成できません。");
  // The refusal leaves that file in place.
  EXPECT_TRUE(fs::is_regular_file(tmp.path() / "Apps/Sample"));
}

TEST_F(CheckInstallFolderTest, AsksWhenLessThan100MiBAreFree) {
  struct SpaceCase {
    std::uint64_t free;
    std::optional<MsgResult> answer;  // nullopt: no question
    bool accepted;
    std::string megabytes;
  };
  // 100 MiB is 104857600 bytes: that many asks nothing. One byte fewer asks and shows "100", so
  // the figure is not cut down to 99, and 50 MiB shows "50".
  const SpaceCase cases[] = {{std::uint64_t{104857600}, std::nullopt, true, ""},
                             {std::uint64_t{104857599}, MsgResult::Yes, true, "100"},
                             {std::uint64_t{52428800}, MsgResult::No, false, "50"},
                             {0, MsgResult::No, false, "0"}};
  for (const auto& c : cases) {
    ui.messages.clear();
    auto ctx = LoadText("[Install]\nTitle=ブリスカ\nFolder=Sample\n");
    ctx.freeSpace = [&](const std::string&) { return c.free; };
    // The queued answer is consumed by the question, and No refuses the folder.
    if (c.answer) ui.answers.push_back(*c.answer);
    EXPECT_EQ(CheckInstallFolder(ctx, tmp.path().string()), c.accepted) << c.free;
    if (!c.answer) {
      EXPECT_TRUE(ui.messages.empty());
      continue;
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "指定されたドライブの残り容量が " + c.megabytes +
                  "メガバイトしかありません。かまわずにインストールしますか？");
    // The caption is the Title from the setup text.
    EXPECT_EQ(ui.messages[0].caption, "ブリスカ");
    EXPECT_EQ(ui.messages[0].buttons, platform::MsgButtons::YesNo);
  }
}

TEST_F(CheckInstallFolderTest, ProtectsTheFoldersRemovalMustNeverWalk) {
  // Root, home, the install base, the system folder, a path leading back to home through "..", the
  // temporary folder and a relative path are all protected. A folder below the install base is
  // not.
  for (const auto& folder :
       {std::string("/"), Home().string() + "/", platform::InstallBaseFolder().string() + "/",
        platform::SystemFolder().string() + "/", Home().string() + "/x/../",
        tmp.path().string() + "/", std::string("rel/")}) {
    EXPECT_TRUE(IsProtectedFolder(folder)) << folder;
  }
  EXPECT_FALSE(IsProtectedFolder(platform::InstallBaseFolder().string() + "/Sample/"));
}

}  // namespace
}  // namespace brisca::setup::test
