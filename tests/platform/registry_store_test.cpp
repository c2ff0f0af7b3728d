/*
 * Tests the registry store, which keeps each root key as a REGEDIT4 text file named after the root
 * under RegistryDir(). Every test first creates a TempDir; while it lives, RegistryDir() resolves
 * inside it, as the last test shows. Most tests write through the public calls and then compare
 * the raw file text, so they pin both the file layout and what a read gives back. Lookups of key
 * paths and value names ignore letter case. Key levels are split by CP932 characters, not by
 * single bytes.
 */
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace brisca::platform {
namespace {

using test::ReadFile;
using test::TempDir;

// Key path shared by several tests; each level is separated by a single backslash once the C++
// escapes are removed.
constexpr std::string_view kBriscaKey = "SOFTWARE\\Corvane Lab\\Brisca";

// Maps a root's file name to its path, for example "HKEY_LOCAL_MACHINE" to
// RegistryDir()/HKEY_LOCAL_MACHINE.reg.
std::filesystem::path RootFile(std::string_view name) {
  return RegistryDir() / (std::string(name) + ".reg");
}

// One write makes a section for every ancestor level, each preceded by a blank line, with CRLF
// line ends; the dword 10 is written as eight lowercase hex digits, 0000000a.
TEST(RegistryStore, WritesRegedit4AndReadsBackWithoutLetterCase) {
  TempDir dir;
  ASSERT_TRUE(RegWriteDword(RegRoot::LocalMachine, kBriscaKey, "KEY_CODE", 10));
  EXPECT_EQ(ReadFile(RootFile("HKEY_LOCAL_MACHINE")),
            "REGEDIT4\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Lab]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Lab\\Brisca]\r\n"
            "\"KEY_CODE\"=dword:0000000a\r\n");
  // Both the key path and the value name differ in case from what was written, yet the value is
  // found.
  EXPECT_EQ(RegReadDword(RegRoot::LocalMachine, "software\\CORVANE lab\\brisca", "key_code"), 10u);
  EXPECT_TRUE(RegKeyExists(RegRoot::LocalMachine, "Software\\Corvane Lab"));
  // A write touches only its own root's file: the other root has no file and no keys.
  EXPECT_FALSE(std::filesystem::exists(RootFile("HKEY_CURRENT_USER")));
  EXPECT_FALSE(RegKeyExists(RegRoot::CurrentUser, "SOFTWARE"));

  // Strings escape "\" and '"'; "@" is the default value; a rewrite keeps the
  // first spelling of a name and replaces the type.
  const std::string path = "C:\\Program Files\\\"q\"";
  // An empty value name stands for the default value and is written as "@" rather than as a quoted
  // name.
  ASSERT_TRUE(RegWriteString(RegRoot::CurrentUser, "Software\\A", "", "default"));
  ASSERT_TRUE(RegWriteString(RegRoot::CurrentUser, "Software\\A", "Path", path));
  ASSERT_TRUE(RegWriteDword(RegRoot::CurrentUser, "Software\\A", "n", 0xFFFFFFFFu));
  // The key path differs only in case from "Software\\A", so it reuses that section instead of
  // adding a new one.
  ASSERT_TRUE(RegWriteString(RegRoot::CurrentUser, "SOFTWARE\\a", "N", "text"));
  EXPECT_EQ(ReadFile(RootFile("HKEY_CURRENT_USER")),
            "REGEDIT4\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software]\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n"
            "@=\"default\"\r\n"
            "\"Path\"=\"C:\\\\Program Files\\\\\\\"q\\\"\"\r\n"
            "\"n\"=\"text\"\r\n");
  EXPECT_EQ(RegReadString(RegRoot::CurrentUser, "Software\\A", "path"), path);
  EXPECT_EQ(RegReadString(RegRoot::CurrentUser, "Software\\A", ""), "default");
  // Reads are typed: "n" now holds a string, so reading it as a dword gives nullopt instead of
  // converting.
  EXPECT_EQ(RegReadDword(RegRoot::CurrentUser, "Software\\A", "n"), std::nullopt);
  EXPECT_EQ(RegReadString(RegRoot::CurrentUser, "Software\\A", "missing"), std::nullopt);
}

// Deleting a key removes its whole subtree, but matching is by whole levels, so a sibling whose
// name only starts with the deleted level's name is kept.
TEST(RegistryStore, DeletingAKeyTakesItsSubkeys) {
  TempDir dir;
  const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brisca";
  ASSERT_TRUE(RegWriteString(RegRoot::LocalMachine, uninstall, "DisplayName", "x"));
  ASSERT_TRUE(
      RegWriteDword(RegRoot::LocalMachine, std::string(kBriscaKey) + "\\Sub\\Deeper", "v", 1));
  ASSERT_TRUE(RegWriteDword(RegRoot::LocalMachine, "SOFTWARE\\Corvane Laboratory", "v", 2));

  // The trailing separator and the different letter case still match the existing key.
  EXPECT_TRUE(RegDeleteKey(RegRoot::LocalMachine, "software\\corvane lab\\"));
  EXPECT_FALSE(RegKeyExists(RegRoot::LocalMachine, kBriscaKey));
  EXPECT_FALSE(RegKeyExists(RegRoot::LocalMachine, std::string(kBriscaKey) + "\\Sub\\Deeper"));
  EXPECT_FALSE(RegKeyExists(RegRoot::LocalMachine, "SOFTWARE\\Corvane Lab"));
  EXPECT_EQ(RegReadDword(RegRoot::LocalMachine, "SOFTWARE\\Corvane Laboratory", "v"), 2u);
  EXPECT_EQ(RegReadString(RegRoot::LocalMachine, uninstall, "DisplayName"), "x");

  // Deleting a key that does not exist counts as success; an empty path is refused and leaves the
  // root's keys in place.
  EXPECT_TRUE(RegDeleteKey(RegRoot::LocalMachine, "No\\Such\\Key"));
  EXPECT_FALSE(RegDeleteKey(RegRoot::LocalMachine, ""));
  EXPECT_TRUE(RegKeyExists(RegRoot::LocalMachine, "SOFTWARE"));

  // Value names match without letter case, and removing the last value leaves the key itself.
  EXPECT_TRUE(RegDeleteValue(RegRoot::LocalMachine, uninstall, "displayname"));
  EXPECT_EQ(RegReadString(RegRoot::LocalMachine, uninstall, "DisplayName"), std::nullopt);
  EXPECT_TRUE(RegKeyExists(RegRoot::LocalMachine, uninstall));
  // As with keys, deleting a value that is not there reports success.
  EXPECT_TRUE(RegDeleteValue(RegRoot::LocalMachine, uninstall, "never there"));
}

TEST(RegistryStore, DeletingASubkeyLeavesAParentWrittenWithoutItsLine) {
  TempDir dir;
  // Written by hand: the parents have no lines of their own.
  std::filesystem::create_directories(RegistryDir());
  dir.WriteFile(RootFile("HKEY_CURRENT_USER"),
                "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A\\B\\C]\r\n\"v\"=\"x\"\r\n");
  ASSERT_TRUE(RegKeyExists(RegRoot::CurrentUser, "A\\B"));
  // Only C's section gave A and A\B their existence, so the delete must keep both parents present
  // afterwards.
  EXPECT_TRUE(RegDeleteKey(RegRoot::CurrentUser, "a\\b\\c"));
  EXPECT_FALSE(RegKeyExists(RegRoot::CurrentUser, "A\\B\\C"));
  EXPECT_TRUE(RegKeyExists(RegRoot::CurrentUser, "A\\B"));
  EXPECT_TRUE(RegKeyExists(RegRoot::CurrentUser, "A"));
}

TEST(RegistryStore, KeyNamesStepByCp932Characters) {
  TempDir dir;
  // ソ is 83 5C: its second byte is no level separator.
  const std::string key = "SOFTWARE\\\x83\x5C\\\x83\x41";
  ASSERT_TRUE(RegCreateKey(RegRoot::ClassesRoot, key));
  EXPECT_TRUE(RegKeyExists(RegRoot::ClassesRoot, "software\\\x83\x5C"));
  // A lead byte cut off from its trail byte is not a level of its own, so this prefix names no
  // key.
  EXPECT_FALSE(RegKeyExists(RegRoot::ClassesRoot, "SOFTWARE\\\x83"));
  // The trail bytes differ only by the ASCII case bit, yet the keys differ: case folding does not
  // touch the second byte of a double-byte character.
  EXPECT_FALSE(RegKeyExists(RegRoot::ClassesRoot, "SOFTWARE\\\x83\x5C\\\x83\x61"));
  // Here the trail byte has the ASCII value of "]", which must not end the section header when the
  // file is read back.
  ASSERT_TRUE(RegWriteDword(RegRoot::ClassesRoot, "SOFTWARE\\\x83\x5D", "v", 3));
  EXPECT_EQ(RegReadDword(RegRoot::ClassesRoot, "SOFTWARE\\\x83\x5D", "v"), 3u);
}

// Line breaks in a value's data, a key path or a value name are refused before anything is
// written, so the file stays byte for byte as it was.
TEST(RegistryStore, RefusesLineBreaksAndLeavesTheFile) {
  TempDir dir;
  ASSERT_TRUE(RegWriteDword(RegRoot::LocalMachine, "A", "v", 1));
  const std::string before = ReadFile(RootFile("HKEY_LOCAL_MACHINE"));
  EXPECT_FALSE(RegWriteString(RegRoot::LocalMachine, "A", "v", "two\r\nlines"));
  EXPECT_FALSE(RegWriteDword(RegRoot::LocalMachine, "A\n[B]", "v", 1));
  EXPECT_FALSE(RegWriteDword(RegRoot::LocalMachine, "A", "v\r", 1));
  EXPECT_FALSE(RegCreateKey(RegRoot::LocalMachine, "A\nB"));
  EXPECT_EQ(ReadFile(RootFile("HKEY_LOCAL_MACHINE")), before);
}

TEST(RegistryStore, RefusesALevelEndingInALoneLeadByteAndKeepsTheOtherKeys) {
  TempDir dir;
  ASSERT_TRUE(RegWriteString(RegRoot::CurrentUser, "A", "v", "kept"));
  const std::string before = ReadFile(RootFile("HKEY_CURRENT_USER"));
  // The lead byte would pair with the "]" written after it, and the key would
  // be lost at the next write of any value.
  for (std::string_view key : {"B\\\x94", "\x94", "A\\\x83\x5C\\\x83"}) {
    // Each writer refuses the key, whether the lone lead byte ends an inner level or the only
    // level.
    EXPECT_FALSE(RegWriteString(RegRoot::CurrentUser, key, "v", "x")) << key;
    EXPECT_FALSE(RegWriteDword(RegRoot::CurrentUser, key, "v", 1)) << key;
    EXPECT_FALSE(RegCreateKey(RegRoot::CurrentUser, key)) << key;
  }
  EXPECT_EQ(ReadFile(RootFile("HKEY_CURRENT_USER")), before);
  // A lead byte with its second byte, even "\\" or "]", is a whole character.
  for (std::string_view key : {"B\\\x94\x5C", "C\\\x83\x5D"}) {
    ASSERT_TRUE(RegWriteString(RegRoot::CurrentUser, key, "v", "y")) << key;
    // Writing another value rewrites the whole file, so the read below checks that the key
    // survived a round trip through the file.
    ASSERT_TRUE(RegWriteDword(RegRoot::CurrentUser, "D", "w", 2));
    EXPECT_EQ(RegReadString(RegRoot::CurrentUser, key, "v"), "y") << key;
  }
  EXPECT_EQ(RegReadString(RegRoot::CurrentUser, "A", "v"), "kept");
}

// The root file is copied from a fixture instead of written by the store, so these reads check how
// the parser handles malformed lines.
TEST(RegistryStore, JunkFileReadsWhatCanBeParsed) {
  TempDir dir;
  std::filesystem::create_directories(RegistryDir());
  std::filesystem::copy_file(test::FixtureFile("platform", "registry/junk.reg"),
                             RootFile("HKEY_LOCAL_MACHINE"));
  const auto lm = RegRoot::LocalMachine;
  EXPECT_EQ(RegReadDword(lm, kBriscaKey, "KEY_CODE"), 10u);
  EXPECT_EQ(RegReadString(lm, kBriscaKey, "Path"), "C:\\Program Files\\\"q\"");
  EXPECT_EQ(RegReadString(lm, kBriscaKey, ""), "default");
  // Values whose dword data cannot be parsed read as nullopt rather than as a partial number.
  EXPECT_EQ(RegReadDword(lm, kBriscaKey, "Broken"), std::nullopt);
  EXPECT_EQ(RegReadDword(lm, kBriscaKey, "TooLong"), std::nullopt);
  // A value line that comes before any section header belongs to no key and is not readable.
  EXPECT_EQ(RegReadDword(lm, "", "Orphan"), std::nullopt);
  EXPECT_FALSE(RegKeyExists(lm, "Elsewhere"));
  EXPECT_FALSE(RegKeyExists(lm, "Unclosed"));
  // A value line ended by a bare LF is still read.
  EXPECT_EQ(RegReadString(lm, "A\\B", "Lf"), "lf line");
  EXPECT_TRUE(RegKeyExists(lm, "A"));

  // A write keeps every value it understood, also a type it does not use.
  ASSERT_TRUE(RegWriteDword(lm, kBriscaKey, "KEY_CODE", 11));
  EXPECT_EQ(RegReadDword(lm, kBriscaKey, "KEY_CODE"), 11u);
  EXPECT_EQ(RegReadString(lm, kBriscaKey, "Path"), "C:\\Program Files\\\"q\"");
  // Values of a type the store never writes are carried over unchanged when the file is rewritten.
  EXPECT_NE(ReadFile(RootFile("HKEY_LOCAL_MACHINE")).find("\"Binary\"=hex:01,02\r\n"),
            std::string::npos);
}

// RegistryDir() prefers BRISCA_REGISTRY_DIR, then an absolute XDG_CONFIG_HOME with brisca/registry
// appended, and otherwise .config/brisca/registry under the home folder, here dir/home.
TEST(RegistryStore, FolderFollowsTheEnvironment) {
  TempDir dir;
  const auto home = dir.path() / "home";
  EXPECT_EQ(RegistryDir(), dir.path() / "registry");
  unsetenv("BRISCA_REGISTRY_DIR");
  EXPECT_EQ(RegistryDir(), home / ".config" / "brisca" / "registry");
  setenv("XDG_CONFIG_HOME", (dir.path() / "cfg").c_str(), 1);
  EXPECT_EQ(RegistryDir(), dir.path() / "cfg" / "brisca" / "registry");
  // A relative XDG_CONFIG_HOME is ignored, giving the same result as leaving it unset.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(RegistryDir(), home / ".config" / "brisca" / "registry");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RegistryDir(), home / ".config" / "brisca" / "registry");

  // The folder is made on the first write.
  ASSERT_TRUE(RegWriteDword(RegRoot::CurrentUser, "K", "v", 1));
  EXPECT_TRUE(std::filesystem::exists(home / ".config/brisca/registry/HKEY_CURRENT_USER.reg"));
}

}  // namespace
}  // namespace brisca::platform
