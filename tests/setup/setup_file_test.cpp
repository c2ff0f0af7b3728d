/*
 * Covers how setup reads its inputs. ParseCommandLine picks the mode from the arguments, and
 * SetupFileNameFor names the setup file beside the program. ReadSetupFile, reached through the
 * fixture's LoadText and Load, proposes the install folder and counts entries. ResolveInstallEntry
 * and ReadGroupEntry turn numbered entries into source, destination, arguments and flags, and
 * refuse names that point outside their folder with one error message each.
 */
#include <unistd.h>

#include "platform/cp932.h"
#include "platform/known_folders.h"
#include "platform/registry_store.h"
#include "setup_fixture.h"

namespace brisca::setup::test {
namespace {

struct CommandCase {
  std::string_view args;
  SetupMode mode;
  std::string_view programPath;
};
// Only the first character after an optional single '/' counts: r in either case, and lower-case x
// only. "X" and "//r" fall back to Install, and after x the rest of the line, spaces included, is
// the program path.
constexpr CommandCase kCommands[] = {
    {"", SetupMode::Install, ""},
    {"/r", SetupMode::RemovalRequest, ""},
    {"R", SetupMode::RemovalRequest, ""},
    {"/x /opt/Sample/setup", SetupMode::RemovalRun, "/opt/Sample/setup"},
    {"x /srv/my apps/setup", SetupMode::RemovalRun, "/srv/my apps/setup"},
    {"X /opt/Sample/setup", SetupMode::Install, ""},
    {"//r", SetupMode::Install, ""},
    {"/install", SetupMode::Install, ""},
};

TEST(ParseCommandLine, ChoosesTheModeByTheFirstCharacter) {
  for (const auto& c : kCommands) {
    const auto line = ParseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode) << c.args;
    EXPECT_EQ(line.programPath, c.programPath) << c.args;
  }
}

TEST(SetupFileNameFor, ReplacesAThreeLetterExtensionOrAppendsOne) {
  // Only an extension of exactly three letters is replaced, so "my.setup" and "x.ab" keep theirs
  // and gain ".INF".
  const std::pair<std::string_view, std::string_view> cases[] = {{"setup", "setup.INF"},
                                                                 {"SETUP.EXE", "SETUP.INF"},
                                                                 {"a.bin", "a.INF"},
                                                                 {"my.setup", "my.setup.INF"},
                                                                 {"x.ab", "x.ab.INF"}};
  for (const auto& [program, file] : cases) EXPECT_EQ(SetupFileNameFor(program), file) << program;
}

using ReadSetupFileTest = SetupFixture;

TEST_F(ReadSetupFileTest, ProposesAFolderUnderTheBaseOrTheDriveRoot) {
  const std::string base = platform::InstallBaseFolder().string() + "/";
  // A leading backslash places the folder under "/" for the root user and under home otherwise.
  // Backslashes inside the name become slashes.
  const std::string root = geteuid() == 0 ? "/" : Home().string() + "/";
  const std::pair<std::string, std::string> cases[] = {
      {"Sample", base + "Sample/"},
      {"\\Sample", root + "Sample/"},
      {"Corvane\\Brisca", base + "Corvane/Brisca/"}};
  for (const auto& [folder, proposed] : cases) {
    const auto ctx = LoadText("[Install]\nTitle=T\nFolder=" + folder + "\n");
    EXPECT_EQ(ctx.installFolder, proposed) << folder;
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ReadSetupFileTest, ProposesTheFolderOfAnEarlierInstallation) {
  const std::string key = std::string(kUninstallKeyPrefix) + "Sample";
  const std::string base = platform::InstallBaseFolder().string() + "/";
  // The folder is taken from the setup path in an earlier UninstallString, quoted or not. A value
  // that yields no such path falls back to the usual proposal under the base folder.
  const std::pair<std::string, std::string> cases[] = {
      {"\"/srv/old apps/Sample/setup\" /r", "/srv/old apps/Sample/"},
      {"/srv/old/setup /r", "/srv/old/"},
      {brisca::test::Sj("\"/srv/古い/setup\" /r"), "/srv/古い/"},
      {"nonsense", base + "Sample/"}};
  for (const auto& [command, proposed] : cases) {
    ASSERT_TRUE(
        platform::RegWriteString(platform::RegRoot::LocalMachine, key, "UninstallString", command));
    const auto ctx = LoadText("[Install]\nTitle=T\nFolder=Sample\n");
    EXPECT_EQ(ctx.installFolder, proposed) << command;
  }
}

TEST_F(ReadSetupFileTest, RefusesABrokenSetupFile) {
  // A missing Title, an empty Folder and a Title holding a byte Shift-JIS cannot read all count as
  // a broken file. A Folder that climbs out with ".." gets its own message.
  const std::pair<std::string, std::string> cases[] = {
      {"", std::string(kBrokenSetupFile)},
      {"[Install]\r\nFolder=Sample\r\n", std::string(kBrokenSetupFile)},
      {"[Install]\r\nTitle=T\r\nFolder=\r\n", std::string(kBrokenSetupFile)},
      {"[Install]\r\nTitle=\x81\r\nFolder=Sample\r\n", std::string(kBrokenSetupFile)},
      {"[Install]\r\nTitle=T\r\nFolder=..\\..\r\n",
       "../.. - 「..」や「/」で始まる名前はフォルダの外を指すため使用できません。"}};
  for (const auto& [file, message] : cases) {
    ui.messages.clear();
    if (!file.empty()) tmp.WriteFile(Source() / "setup.INF", file);
    // MakeContext takes the program path, and ReadSetupFile finds setup.INF beside it.
    auto ctx = MakeContext((Source() / "setup").string());
    EXPECT_FALSE(ReadSetupFile(ctx)) << file;
    ASSERT_EQ(ui.messages.size(), 1u) << file;
    EXPECT_EQ(ui.messages[0].text, message);
    EXPECT_EQ(ui.messages[0].icon, platform::MsgIcon::Error);
  }
}

TEST_F(ReadSetupFileTest, CountsEntriesUpToTheFirstGap) {
  // Counting stops at the first empty or malformed entry. Install 3 is empty and group 3 has no
  // comma, so both counts are 2 and the entries numbered 4 are ignored.
  const auto ctx = LoadText(
      "[Install]\nTitle=T\nFolder=F\n1=a\n2=b\n3=\n4=d\n"
      "[Group]\n1=A,a\n2=B,b\n3=no comma\n4=D,d\n");
  EXPECT_EQ(ctx.installCount, 2);
  EXPECT_EQ(ctx.groupCount, 2);
  EXPECT_EQ(ctx.title, "T");
}

TEST_F(ReadSetupFileTest, ShippedSetupFileListsTheShippedFiles) {
  tmp.WriteFile(Source() / "setup.INF",
                brisca::test::ReadFile(brisca::test::SourceDir() / "res/setup/setup.INF"));
  const auto ctx = Load();
  EXPECT_EQ(ctx.title, "ブリスカ１");
  EXPECT_EQ(ctx.folderName, "Brisca");
  ASSERT_GT(ctx.installCount, 0);
  // Entry 1 is the built program, which is not in res, so only entries from 2 on are checked
  // against files there.
  EXPECT_EQ(ResolveInstallEntry(ctx, 1).source, "brisca");
  for (int i = 2; i <= ctx.installCount; ++i) {
    const auto entry = ResolveInstallEntry(ctx, i);
    EXPECT_TRUE(entry.ok) << i;
    EXPECT_TRUE(fs::is_regular_file(brisca::test::SourceDir() / "res" / entry.source))
        << entry.source;
  }
  EXPECT_TRUE(fs::is_regular_file(brisca::test::SourceDir() / "res" / ctx.iconName));
}

using ResolveTest = SetupFixture;

// One expected entry; among these cases, deletable is false only for the system-folder entry.
struct EntryCase {
  int index;
  std::string source;
  std::string destination;  // "I/" install folder, "W/" Windows, "S/" system
  bool deletable;
  std::string arguments;
};

TEST_F(ResolveTest, ResolvesPlainSubfolderWindowsAndSystemDestinations) {
  const auto ctx = LoadFixture();
  ASSERT_EQ(ctx.title, "ブリスカ");
  ASSERT_EQ(ctx.installCount, 6);
  const EntryCase cases[] = {
      {-1, "setup", "I/setup", true, ""},
      {0, "setup.INF", "I/setup.INF", true, ""},
      {1, "brisca", "I/brisca", true, ""},
      {2, "data/表紙.txt", "I/data/表紙.txt", true, ""},
      {3, "readme.txt", "I/docs/読んでね.txt", true, ""},
      {4, "helper.dll", "S/helper.dll", false, ""},
      {5, "win.ini", "W/brisca/win.ini", true, ""},
      {6, "viewer", "I/bin/viewer", true, "--page \"12 a\""},
  };
  const std::string windows = platform::WindowsFolder().string() + "/";
  const std::string system = platform::SystemFolder().string() + "/";
  for (const auto& c : cases) {
    const auto entry = ResolveInstallEntry(ctx, c.index);
    const std::string prefix = c.destination.substr(0, 2);
    // Picks the folder the prefix stands for, and the rest of the expected path is appended to it.
    const std::string base = prefix == "I/" ? ctx.installFolder : prefix == "W/" ? windows : system;
    EXPECT_TRUE(entry.ok) << c.index;
    EXPECT_EQ(entry.source, c.source) << c.index;
    EXPECT_EQ(entry.destination, base + c.destination.substr(2)) << c.index;
    EXPECT_EQ(entry.deletable, c.deletable) << c.index;
    EXPECT_EQ(entry.arguments, c.arguments) << c.index;
  }
  // An index past installCount is not ok, and no message is shown for it.
  EXPECT_FALSE(ResolveInstallEntry(ctx, 7).ok);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ResolveTest, RefusesEntriesThatClimbOutOfTheirFolder) {
  const auto ctx = LoadText(
      "[Install]\nTitle=T\nFolder=F\n1=..\\secret\n2=a,..\\..\\x\n3=a,S!..\\x\n4=\\etc\\passwd\n"
      "5=a,W!sub\\..\\..\\x\n6=a..b,c..d\n");
  // Entry 7 is appended to the file after ctx was loaded, yet it is resolved below, so
  // ResolveInstallEntry reads the file on each call.
  tmp.WriteFile(Source() / "setup.INF",
                brisca::test::ReadFile(Source() / "setup.INF") + "7=bad\x81\x20name\r\n");
  for (int i = 1; i <= 5; ++i) {
    ui.messages.clear();
    EXPECT_FALSE(ResolveInstallEntry(ctx, i).ok) << i;
    ASSERT_EQ(ui.messages.size(), 1u) << i;
    EXPECT_NE(ui.messages[0].text.find("フォルダの外を指す"), std::string::npos);
  }
  EXPECT_TRUE(ResolveInstallEntry(ctx, 6).ok);
  ui.messages.clear();
  EXPECT_FALSE(ResolveInstallEntry(ctx, 7).ok);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"設定ファイルの [Install] 7= の名前は Shift-JIS "
                                     "として読めないため使用できません。"});
}

TEST_F(ResolveTest, RefusesEntriesThatNameTheirFolderItself) {
  // Installing to "." would copy over the install folder; removing it would
  // delete the folder.
  const auto ctx = LoadText(
      "[Install]\nTitle=T\nFolder=F\n1=viewerin.ini,.\n2=a,.\\\n3=a,W!.\n4=.\n5=a,.\\.\n"
      "6=a,sub\\.\n7=a,.\\b\n");
  for (int i = 1; i <= 6; ++i) {
    ui.messages.clear();
    EXPECT_FALSE(ResolveInstallEntry(ctx, i).ok) << i;
    ASSERT_EQ(ui.messages.size(), 1u) << i;
    EXPECT_NE(ui.messages[0].text.find("フォルダの外を指す"), std::string::npos);
  }
  ui.messages.clear();
  EXPECT_EQ(ResolveInstallEntry(ctx, 7).destination, ctx.installFolder + "./b");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ResolveTest, ReadsGroupEntries) {
  const auto ctx = LoadText(
      "[Install]\nTitle=T\nFolder=F\n1=a\n"
      "[Group]\n1=ブリスカ,brisca\n2=Viewer,bin\\viewer,--page 12\n3=..,a\n4=a/b,a\n"
      "5=x,..\\y\n6=no comma\n");
  const auto first = ReadGroupEntry(ctx, 1);
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.name, "ブリスカ");
  EXPECT_EQ(first.target, ctx.installFolder + "brisca");
  EXPECT_EQ(first.arguments, "");
  const auto second = ReadGroupEntry(ctx, 2);
  EXPECT_EQ(second.target, ctx.installFolder + "bin/viewer");
  EXPECT_EQ(second.arguments, "--page 12");
  for (int i = 3; i <= 5; ++i) EXPECT_FALSE(ReadGroupEntry(ctx, i).ok) << i;
  EXPECT_EQ(ui.messages.size(), 3u);
  EXPECT_FALSE(ReadGroupEntry(ctx, 6).ok);
  EXPECT_EQ(ui.messages.size(), 3u);
}

}  // namespace
}  // namespace brisca::setup::test
