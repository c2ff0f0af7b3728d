/*
 * Tests the platform file writers on real files in a temporary folder. WriteFileAtomically
 * replaces a file's whole content, with or without the flush to disk, and leaves no other file
 * behind. It keeps the file's permissions, and writes through a symbolic link without replacing
 * the link. When it fails, the folder is left as it was. ReadWholeFile empties its output on
 * failure. OverwriteFile writes into the same file, shown by an unchanged inode, and cuts off
 * bytes left over from a longer earlier write.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace brisca::platform {
namespace {

using test::ReadFile;
using test::TempDir;

// Sorted, so the comparison does not depend on the order the directory lists its entries in.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto folder = dir.path() / "w";
  std::filesystem::create_directory(folder);
  const auto file = folder / "a.ini";
  // Built with a length because the NUL would end a C string. It also holds CR LF and a CP932 lead
  // and second byte.
  const std::string binary("x\0\r\n\x83\x5C", 6);
  // Writing long content first shows that the shorter write below leaves no tail behind.
  ASSERT_TRUE(WriteFileAtomically(file, "old content that is longer"));
  ASSERT_TRUE(WriteFileAtomically(file, binary));
  EXPECT_EQ(ReadFile(file), binary);
  // Without the flush to disk the file is replaced all the same.
  ASSERT_TRUE(WriteFileAtomically(file, "display state", Durability::Rename));
  EXPECT_EQ(ReadFile(file), "display state");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"a.ini"});
  // An empty write still leaves the file in place, zero bytes long.
  ASSERT_TRUE(WriteFileAtomically(file, ""));
  EXPECT_EQ(ReadFile(file), "");
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(Names(folder), std::vector<std::string>{"a.ini"});

  // Filled first to show that ReadWholeFile replaces the string rather than appending to it.
  std::string back = "stale";
  ASSERT_TRUE(WriteFileAtomically(file, binary));
  EXPECT_TRUE(ReadWholeFile(file, back));
  EXPECT_EQ(back, binary);
}

TEST(AtomicFile, FailureLeavesEverythingAsItWas) {
  TempDir dir;
  const auto folder = dir.path() / "w";
  std::filesystem::create_directories(folder / "taken");
  dir.WriteFile(folder / "taken" / "inside", "kept");

  // A folder stands where the file should go.
  EXPECT_FALSE(WriteFileAtomically(folder / "taken", "new"));
  EXPECT_EQ(ReadFile(folder / "taken" / "inside"), "kept");
  // The folder of the file does not exist.
  EXPECT_FALSE(WriteFileAtomically(folder / "missing" / "a.ini", "new"));
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
  // An empty path also fails.
  EXPECT_FALSE(WriteFileAtomically({}, "new"));
  // None of the failed writes left a temporary file or anything else in the folder.
  EXPECT_EQ(Names(folder), std::vector<std::string>{"taken"});

  std::string bytes = "stale";
  EXPECT_FALSE(ReadWholeFile(folder / "taken", bytes));
  EXPECT_FALSE(ReadWholeFile(folder / "none", bytes));
  // After a failed read the output is empty, not left as "stale".
  EXPECT_TRUE(bytes.empty());
}

TEST(OverwriteFile, WritesInPlaceAndCutsWhatIsLeftOver) {
  TempDir dir;
  const auto file = dir.path() / "temp.htm";
  ASSERT_TRUE(OverwriteFile(file, "a long first page with many bytes"));
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  // Each round both shortens and lengthens the content, including down to nothing.
  for (const std::string_view page : {"short", "", "longer than the short one", "x"}) {
    ASSERT_TRUE(OverwriteFile(file, page));
    EXPECT_EQ(ReadFile(file), page);
  }
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // The same inode means the file was written in place, not replaced by a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);

  // A folder where the file should be, or no folder for it: reported.
  std::filesystem::create_directory(dir.path() / "taken");
  EXPECT_FALSE(OverwriteFile(dir.path() / "taken", "page"));
  EXPECT_FALSE(OverwriteFile(dir.path() / "missing" / "temp.htm", "page"));
}

TEST(AtomicFile, KeepsPermissionsAndLinks) {
  TempDir dir;
  const auto file = dir.path() / "a.ini";
  dir.WriteFile(file, "old");
  // Mode 0640, which must survive the replacement.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  ASSERT_TRUE(WriteFileAtomically(file, "new"));
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);

  const auto link = dir.path() / "link.ini";
  std::filesystem::create_symlink(file, link);
  // The write goes through the link to its target, and the link stays a link.
  ASSERT_TRUE(WriteFileAtomically(link, "through the link"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(file), "through the link");
}

}  // namespace
}  // namespace brisca::platform
