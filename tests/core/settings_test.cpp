/*
 * Checks the settings helpers: the program, settings and page-file paths derived from the program
 * folder that TempDir sets up, reading and writing INI values, mapping between CP932 book names
 * and book files, decimal number text, a registry value, and OpenWithShell on a file that does not
 * exist. Each test makes its own TempDir, which every path helper here depends on.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/book_list.h"
#include "platform/registry_store.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca::core {
namespace {

using test::ReadFile;
using test::Sj;
using test::TempDir;

TEST(Settings, PathsHangOffTheProgramFolder) {
  TempDir dir;
  EXPECT_EQ(GetModuleDir(), dir.programDir());
  EXPECT_EQ(SettingsPath(), dir.programDir() / "data/brisca.ini");
  EXPECT_EQ(PageFilePath(), dir.programDir() / "data/temp.htm");
  // Backslashes in ModulePath's argument are read as separators, and a relative settings path is
  // resolved against the program folder, while absolute paths in both the slash and the
  // drive-letter form come back unchanged.
  EXPECT_EQ(ModulePath("data\\brisca.ini"), dir.programDir() / "data/brisca.ini");
  EXPECT_EQ(ResolveSettingsFile("data/brisca.ini"), dir.programDir() / "data/brisca.ini");
  EXPECT_EQ(ResolveSettingsFile("/etc/x.ini"), "/etc/x.ini");
  EXPECT_EQ(ResolveSettingsFile("C:\\x\\y.ini"), "C:\\x\\y.ini");
}

TEST(Settings, MissingFileReadsAsDefaultsAndAWriteCreatesIt) {
  TempDir dir;
  const auto ini = SettingsPath();
  // A missing file gives the default that the caller passes, and reading never creates the file.
  EXPECT_EQ(ReadIniInt(ini, kSectionBook, kKeyBookCount, 0), 0u);
  EXPECT_EQ(ReadIniInt(ini, kSectionSystem, kKeySize, 0), 0u);
  EXPECT_EQ(ReadIniString(ini, kSectionHistory, kKeyPage), "");
  EXPECT_EQ(ReadIniString(ini, kSectionHistory, kKeyNow, "0"), "0");
  EXPECT_FALSE(std::filesystem::exists(ini));

  ASSERT_TRUE(WriteIniInt(ini, kSectionSystem, kKeySize, 3));
  // The first write creates the file with the section header and CRLF line ends.
  EXPECT_EQ(ReadFile(ini), "[system]\r\nsize=3\r\n");
  // The relative path resolves to the same file. A negative number is stored as "-1" and read back
  // as unsigned, so it must be cast to get -1 again.
  ASSERT_TRUE(WriteIniInt("data/brisca.ini", kSectionWindow, "top", -1));
  EXPECT_EQ(ReadIniString(ini, kSectionWindow, "top"), "-1");
  EXPECT_EQ(static_cast<std::int32_t>(ReadIniInt(ini, kSectionWindow, "top", 0)), -1);
}

TEST(Settings, BookNamesTravelAsCp932AndBecomeFileNames) {
  TempDir dir;
  // The name arrives as CP932, and the path comes out in the file system's UTF-8; 表 and ソ check
  // that their second bytes are not taken as separators.
  EXPECT_EQ(BookPathForName(Sj("ミルテ")), dir.dataDir() / "ミルテ.txt");
  EXPECT_EQ(BookPathForName(Sj("表ソ")), dir.dataDir() / "表ソ.txt");
  // Refused names: empty, the two dot names, a name holding a slash, and a lone lead byte.
  for (std::string_view bad : {"", ".", "..", "a/b", "\x81"}) {
    EXPECT_FALSE(BookPathForName(bad).has_value()) << bad;
  }
  EXPECT_EQ(BookNameForPath(dir.dataDir() / "表ソ.txt"), Sj("表ソ"));
  EXPECT_EQ(BookNameForPath("/x/Guide.txt"), "Guide");
  // A name that CP932 cannot hold is refused, never half converted.
  EXPECT_FALSE(BookNameForPath("/x/😀.txt").has_value());
}

struct NumberCase {
  std::string_view text;
  std::int64_t value;
};

// Leading spaces and a sign are read, and parsing stops at the first non-digit; text with no
// number gives 0, and values out of range are clamped to INT64_MAX or INT64_MIN.
constexpr NumberCase kNumbers[] = {{"0", 0},
                                   {"12", 12},
                                   {"  -7x", -7},
                                   {"+3", 3},
                                   {"abc", 0},
                                   {"", 0},
                                   {"9999999999", 9999999999},
                                   {"10 ", 10},
                                   {"99999999999999999999", INT64_MAX},
                                   {"9223372036854775807", INT64_MAX},
                                   {"-9223372036854775807", -INT64_MAX},
                                   {"-9223372036854775808", INT64_MIN},
                                   {"-9223372036854775809", INT64_MIN},
                                   {"-99999999999999999999", INT64_MIN}};

TEST(Settings, NumbersReadAndWriteAsDecimalText) {
  for (const auto& c : kNumbers) EXPECT_EQ(StringToLong(c.text), c.value) << c.text;
  EXPECT_EQ(IntToString(-1), "-1");
  EXPECT_EQ(IntToString(9999999999), "9999999999");
}

TEST(Settings, RegistryValueGoesUnderTheMachineRoot) {
  TempDir dir;
  // The value is read back through the platform layer, under the local machine root.
  ASSERT_TRUE(WriteRegDword(kRegistryKey, kKeyCodeValue, 10));
  EXPECT_EQ(platform::RegReadDword(platform::RegRoot::LocalMachine, kRegistryKey, kKeyCodeValue),
            10u);
}

TEST(Settings, OpenWithShellRefusesAMissingFile) {
  TempDir dir;
  // No file is opened, so the call returns false.
  EXPECT_FALSE(OpenWithShell((dir.path() / "missing.txt").string()));
}

}  // namespace
}  // namespace brisca::core
