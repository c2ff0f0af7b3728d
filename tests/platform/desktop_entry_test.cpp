/*
 * Tests for writing desktop launchers. QuoteExecWord quotes one word of an Exec line.
 * SplitArguments breaks a command string into words. WriteDesktopEntry puts a DesktopEntry's
 * fields together into a launcher file whose Exec words read back as given.
 */
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace brisca::platform {
namespace {

// A word with a space, quote, dollar, backquote or backslash is wrapped in double quotes, with
// those characters backslash-escaped. A percent is doubled whether or not the word is quoted, and
// an empty word becomes "" so it still counts as a word.
TEST(QuoteExecWord, QuotesReservedCharactersAndDoublesPercent) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/opt/brisca/brisca", "/opt/brisca/brisca"},
      {"/opt/my apps/brisca", "\"/opt/my apps/brisca\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"$HOME`x`\\", "\"\\$HOME\\`x\\`\\\\\""},
      {"100%", "100%%"},
      {"a b%", "\"a b%%\""},
      {"", "\"\""},
      {"ブリスカ", "ブリスカ"}};
  for (const auto& [word, quoted] : cases) EXPECT_EQ(QuoteExecWord(word), quoted) << word;
}

// Quotes only protect spaces and are dropped: a"b c"d gives the single word "ab cd", and "" gives
// one empty word.
TEST(SplitArguments, SplitsLikeAWindowsCommandLine) {
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"", {}},
      {"  -v   file ", {"-v", "file"}},
      {"--page \"12 a\"", {"--page", "12 a"}},
      {"\"\"", {""}},
      {"a\"b c\"d", {"ab cd"}}};
  for (const auto& [text, words] : cases) EXPECT_EQ(SplitArguments(text), words) << text;
}

TEST(DesktopEntry, WritesALauncherThatReadersUnquoteToTheSameWords) {
  brisca::test::TempDir tmp;
  DesktopEntry entry;
  entry.name = " ブリスカ\\1";
  entry.comment = "line\nbreak";
  entry.target = "/opt/my apps/brisca";
  entry.arguments = {"C:\\x"};
  entry.workDir = "/opt/my apps/";
  const auto file = tmp.path() / "a.desktop";
  // A link planted under the launcher's name is replaced, not written through.
  tmp.WriteFile(tmp.path() / "victim", "keep");
  std::filesystem::create_symlink(tmp.path() / "victim", file);
  ASSERT_TRUE(WriteDesktopEntry(file, entry));
  // Exec shows two layers of escaping: the argument C:\x is quoted to "C:\\x", then the value
  // escape doubles each backslash again, giving four. Name's leading space becomes \s, and the
  // newline in Comment becomes \n.
  EXPECT_EQ(brisca::test::ReadFile(file),
            "[Desktop Entry]\nType=Application\nName=\\sブリスカ\\\\1\nComment=line\\nbreak\n"
            "Exec=\"/opt/my apps/brisca\" \"C:\\\\\\\\x\"\nPath=/opt/my apps/\nTerminal=false\n");
  // The planted symlink is replaced by a regular file, its target keeps "keep", and the launcher
  // gets the owner execute bit.
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(brisca::test::ReadFile(tmp.path() / "victim"), "keep");
  EXPECT_NE(std::filesystem::status(file).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
}

}  // namespace
}  // namespace brisca::platform
