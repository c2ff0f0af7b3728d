/*
 * Tests the book list kept in the settings file's [book] section, where key 0 holds the count and
 * keys 1 up to the count hold the names. Each test writes the settings file into a temporary
 * folder, opens it as a ProfileBatch and makes its calls. Where a test changes the list, it
 * commits the batch and compares the file's bytes. The cases pin the cap of 100 names, byte-exact
 * lookup, how a removal closes the gap, and how a damaged count is read.
 */
#include "core/book_list.h"

#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "platform/profile_file.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca::core {
namespace {

using test::ReadFile;
using test::Sj;
using test::TempDir;

struct CountCase {
  std::string_view stored;
  std::uint32_t count;
};

TEST(BookList, CountKeepsWithinTheListsCap) {
  TempDir dir;
  // Empty and negative counts read as 0, and anything above the cap reads as 100, so "101" and
  // "999999" both give 100.
  constexpr CountCase kCases[] = {{"", 0},      {"0", 0},        {"3", 3}, {"100", 100},
                                  {"101", 100}, {"999999", 100}, {"-1", 0}};
  for (const auto& c : kCases) {
    dir.WriteFile(SettingsPath(), "[book]\r\n0=" + std::string(c.stored) + "\r\n");
    EXPECT_EQ(ListedBookCount(platform::ProfileBatch(SettingsPath())), c.count) << c.stored;
  }
}

TEST(BookList, AddFindAndRemoveKeepTheKeysInOrder) {
  TempDir dir;
  dir.WriteFile(SettingsPath(), Sj("[book]\r\n0=3\r\n1=A\r\n2=表ソ\r\n3=C\r\n"));
  platform::ProfileBatch settings(SettingsPath());
  // FindListedBook answers with the key holding the name, and with 0 when no name matches.
  EXPECT_EQ(FindListedBook(settings, Sj("表ソ")), 2u);
  EXPECT_EQ(FindListedBook(settings, "c"), 0u);  // names compare byte for byte

  EXPECT_TRUE(RemoveListedBook(settings, Sj("表ソ")));
  EXPECT_FALSE(RemoveListedBook(settings, "missing"));
  EXPECT_TRUE(AddListedBook(settings, "D"));
  ASSERT_TRUE(settings.Commit());
  // Removing key 2 moved C down from 3 to 2, and D then took key 3, so the count stays at 3.
  EXPECT_EQ(ReadFile(SettingsPath()), "[book]\r\n0=3\r\n1=A\r\n2=C\r\n3=D\r\n");
}

TEST(BookList, AFullListTakesNoMoreNames) {
  TempDir dir;
  dir.WriteFile(SettingsPath(), "[book]\r\n0=100\r\n");
  platform::ProfileBatch settings(SettingsPath());
  // At 100 names the add is refused and nothing is written, and a key past the cap reads as an
  // empty name.
  EXPECT_FALSE(AddListedBook(settings, "New"));
  EXPECT_EQ(ListedBookName(settings, 101), "");
  ASSERT_TRUE(settings.Commit());
  EXPECT_EQ(ReadFile(SettingsPath()), "[book]\r\n0=100\r\n");
}

TEST(BookList, ADamagedNegativeCountStartsTheListAfresh) {
  // A count read as a huge number must not make the next name land on key 0.
  TempDir dir;
  dir.WriteFile(SettingsPath(), "[book]\r\n0=-1\r\n");
  platform::ProfileBatch settings(SettingsPath());
  // The "-1" count is read as 0, so the new name takes key 1 and the count becomes 1.
  EXPECT_TRUE(AddListedBook(settings, "Guide"));
  ASSERT_TRUE(settings.Commit());
  EXPECT_EQ(ReadFile(SettingsPath()), "[book]\r\n0=1\r\n1=Guide\r\n");
}

TEST(BookList, OnlyAFinalTxtIsStripped) {
  EXPECT_EQ(StripBookExtension("Guide.txt"), "Guide");
  EXPECT_EQ(StripBookExtension("a.txt.txt"), "a.txt");
  EXPECT_EQ(StripBookExtension(".txt"), "");
  // Only a lowercase ".txt" is stripped, and a bare "txt" without the dot is not an extension at
  // all.
  EXPECT_FALSE(StripBookExtension("Guide.TXT").has_value());
  EXPECT_FALSE(StripBookExtension("txt").has_value());
  // A file named only ".txt" keeps that name as a book name.
  EXPECT_EQ(BookNameForPath("/x/.txt"), ".txt");
}

}  // namespace
}  // namespace brisca::core
