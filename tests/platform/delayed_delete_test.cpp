/*
 * Tests for scheduling removals at the next restart. AppendRenameEntry adds a "NUL=<path>" line to
 * the [Rename] section of a WININIT.INI-style file. It merges any existing Rename sections into
 * one at the end of the file and keeps every line before that section. DeleteAtRestart is checked
 * to remove the file right away. Each case gets its own TempDir, so no file carries over from one
 * case to the next, and a fixture, when named, is copied in before the call.
 */
#include "platform/delayed_delete.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/profile_file.h"
#include "support/temp_dir.h"

namespace brisca::platform {
namespace {

// One fixture run: the file to copy in, whether the append should report success, and the exact
// bytes the file must hold afterwards.
struct RenameCase {
  const char* fixture;  // under tests/platform/data/wininit, or "" for no file
  bool added;
  std::string expected;
};

TEST(AppendRenameEntry, KeepsEarlierLinesAndEndsTheFileWithTheSection) {
  const RenameCase cases[] = {
      {"no_section.INI", true, "[boot]\r\nshell=explorer.exe\r\n[Rename]\r\nNUL=/tmp/s/setup\r\n"},
      {"two_lines.INI", true,
       "[boot]\r\nshell=explorer.exe\r\n[Rename]\r\nNUL=C:\\OLD1.EXE\r\nNUL=C:\\OLD2.EXE\r\n"
       "NUL=/tmp/s/setup\r\n"},
      // The end mark follows a later section, so the new section replaces it.
      {"end_mark.INI", true,
       "[boot]\r\nshell=explorer.exe\r\n[Rename]\r\nNUL=C:\\OLD1.EXE\r\nNUL=/tmp/s/setup\r\n"},
      // The last line has no line end: the section starts on a line of its own.
      {"no_final_eol.INI", true,
       "[boot]\r\nshell=explorer.exe\r\n[Rename]\r\nNUL=/tmp/s/setup\r\n"},
      // A CR whose LF the end mark took.
      {"cr_end_mark.INI", true, "[boot]\r\nshell=explorer.exe\r\n[Rename]\r\nNUL=/tmp/s/setup\r\n"},
      // Two sections become one, at the end, with the entries of both.
      {"two_sections.INI", true,
       "; old entries\r\n[boot]\r\nshell=explorer.exe\r\n[Rename]\r\n"
       "NUL=C:\\OLD1.EXE\r\nNUL=C:\\OLD2.EXE\r\nNUL=/tmp/s/setup\r\n"},
      {"", false, ""}};
  for (const auto& c : cases) {
    brisca::test::TempDir tmp;
    const auto file = tmp.path() / "WININIT.INI";
    // An empty fixture name leaves no file at all; that case expects the append to return false
    // and to create nothing.
    if (*c.fixture != '\0') {
      tmp.WriteFile(file, brisca::test::ReadFile(brisca::test::FixtureFile(
                              "platform", "wininit/" + std::string(c.fixture))));
    }
    EXPECT_EQ(AppendRenameEntry(file, "/tmp/s/setup"), c.added) << c.fixture;
    EXPECT_EQ(brisca::test::ReadFile(file), c.expected) << c.fixture;
    // The file exists afterwards exactly when the append succeeded, so a refused append leaves no
    // file behind.
    EXPECT_EQ(std::filesystem::exists(file), c.added) << c.fixture;
  }
}

// The second append must find the section the first one wrote. Its entry follows the first, and no
// second section appears.
TEST(AppendRenameEntry, EachEntryIsSeenByTheNextAppend) {
  struct Case {
    std::string_view start;
    std::string_view expected;
    std::string_view firstEntry;  // what the profile functions read for "NUL"
  };
  // In the second case, the end mark 0x1A after a lone CR is dropped and the CR is completed to CR
  // LF. In the third, the lower-case [rename] section is merged into [Rename], and its LF-only
  // line gets CR LF.
  const Case cases[] = {
      {"a=b", "a=b\r\n[Rename]\r\nNUL=/one\r\nNUL=/two\r\n", "/one"},
      {"a=b\r\x1A", "a=b\r\n[Rename]\r\nNUL=/one\r\nNUL=/two\r\n", "/one"},
      {"[Rename]\r\nNUL=x\r\n[rename]\nNUL=y",
       "[Rename]\r\nNUL=x\r\nNUL=y\r\nNUL=/one\r\nNUL=/two\r\n", "x"},
  };
  for (const auto& c : cases) {
    brisca::test::TempDir tmp;
    const auto file = tmp.path() / "WININIT.INI";
    tmp.WriteFile(file, c.start);
    ASSERT_TRUE(AppendRenameEntry(file, "/one")) << c.start;
    ASSERT_TRUE(AppendRenameEntry(file, "/two")) << c.start;
    EXPECT_EQ(brisca::test::ReadFile(file), c.expected) << c.start;
    // The profile reader returns the first NUL entry, so appended entries stay behind older ones;
    // "x" in the third case shows this.
    EXPECT_EQ(ReadProfileString(file, "Rename", "NUL", ""), c.firstEntry) << c.start;
  }
}

// A section already about 30000 bytes long makes the append return false, and the file keeps its
// bytes unchanged.
TEST(AppendRenameEntry, LeavesAFullSectionAlone) {
  brisca::test::TempDir tmp;
  const auto file = tmp.path() / "WININIT.INI";
  std::string text = "[Rename]\r\n";
  while (text.size() < 30000) text += "NUL=C:\\WINDOWS\\TEMP\\LONGFILE.EXE\r\n";
  tmp.WriteFile(file, text);
  EXPECT_FALSE(AppendRenameEntry(file, "/tmp/s/setup"));
  EXPECT_EQ(brisca::test::ReadFile(file), text);
}

// DeleteAtRestart removes the file at once instead of waiting, and a path that never existed still
// counts as success.
TEST(DeleteAtRestart, RemovesARunningProgramsFileAtOnce) {
  brisca::test::TempDir tmp;
  tmp.WriteFile(tmp.path() / "setup", "x");
  EXPECT_TRUE(DeleteAtRestart(tmp.path() / "setup"));
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "setup"));
  EXPECT_TRUE(DeleteAtRestart(tmp.path() / "never-there"));
}

}  // namespace
}  // namespace brisca::platform
