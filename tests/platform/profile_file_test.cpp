/*
 * Tests for INI-style profile files, table-driven. ReadProfileString, ReadProfileInt and
 * ReadProfileKeys find a key by Windows line rules. WriteProfileString and DeleteProfileSection
 * edit the file in place, and ProfileBatch collects edits that reach the file only on Commit. Each
 * case writes a file into a TempDir, makes the call and compares the return value or the exact
 * file bytes. A write scheduler can keep committed batches waiting in memory, where later reads in
 * the same process already see them, until FlushProfileWrites writes them out.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace brisca::platform {
namespace {

using test::ReadFile;
using test::TempDir;

// Fixtures live in the profile folder of the platform test data.
std::filesystem::path Fixture(std::string_view name) {
  return test::FixtureFile("platform", "profile/" + std::string(name));
}

struct ReadCase {
  std::string_view what;
  std::string_view content;
  std::string_view section;
  std::string_view key;
  std::string_view expected;  // "<def>" stands for the default
  // The result holds at most bufferSize - 1 bytes, as a C string with its terminator would. A
  // buffer of 4 turns "abcdef" into "abc", and a buffer of 1 gives "".
  std::size_t bufferSize = kDefaultProfileBuffer;
};

constexpr std::string_view kDef = "<def>";

// Rules shown here: CR, LF or CR LF each end a line. A section line needs "[" first but no "]",
// and ";" starts a comment only at the start of a line. Space, tab and VT are trimmed in the file,
// but only spaces are trimmed around the arguments. ア and ヂ differ only in second bytes 0x41 and
// 0x61, A and a in ASCII, yet stay distinct because case is ignored only for ASCII characters.
const ReadCase kReads[] = {
    {"CR LF", "[s]\r\na=1\r\n", "s", "a", "1"},
    {"LF", "[s]\na=1\n", "s", "a", "1"},
    {"CR", "[s]\ra=1\r", "s", "a", "1"},
    {"mixed ends", "[s]\rb=2\na=1", "s", "a", "1"},
    {"blanks inside brackets", "  [ x ]\na=1", "x", "a", "1"},
    {"text after ] is ignored", "[x] a=2\nb=1", "x", "a", kDef},
    {"[name without ]", "[x\na=1", "x", "a", "1"},
    {"name] is no section", "[s]\nx]\na=1", "s", "a", "1"},
    {"[] is the empty section", "[]\na=1", "", "a", "1"},
    {"keys before any section are unreadable", "a=1\n[s]\nb=2", "", "a", kDef},
    {"comment is no key", "[s]\n;a=1\na=2", "s", "a", "2"},
    {"lookup of ;key finds nothing", "[s]\n;a=1", "s", ";a", kDef},
    {"# is no comment", "[s]\n#a=1", "s", "#a", "1"},
    {"space, tab and VT trimmed", "[s]\n \t\va \t\v= \t\vv 1\t\v \n", "s", "a", "v 1"},
    {"empty key", "[s]\n=v", "s", "", "v"},
    {"line without = is no key", "[s]\nnoequals\n", "s", "noequals", kDef},
    {"ASCII case ignored", "[SeC]\nKeY=1", "sec", "key", "1"},
    {"ア and ヂ differ", "[\x83\x41]\nk=1", "\x83\x61", "k", kDef},
    {"ア matches itself", "[\x83\x41]\nk=1", "\x83\x41", "k", "1"},
    {"ゾ's second byte does not close", "[\x83\x5D]\na=1", "\x83\x5D", "a", "1"},
    {"argument spaces dropped", "[s]\na=1", "  s ", " a  ", "1"},
    {"argument tab kept", "[s]\na=1", "\ts", "a", kDef},
    {"a BOM is part of the first line", "\xEF\xBB\xBF[s]\na=1", "s", "a", kDef},
    {"missing section", "[s]\na=1", "t", "a", kDef},
    {"cut to buffer - 1", "[s]\na=abcdef", "s", "a", "abc", 4},
    {"cut never splits ア", "[s]\na=a\x83\x41z", "s", "a", "a", 3},
    {"buffer of one", "[s]\na=abc", "s", "a", "", 1},
};

TEST(ProfileRead, FollowsWindowsLineRules) {
  TempDir dir;
  const auto file = dir.path() / "s.ini";
  for (const auto& c : kReads) {
    dir.WriteFile(file, c.content);
    // A case marked <def> expects the default "D", meaning the key was not found.
    const std::string expected = c.expected == kDef ? "D" : std::string(c.expected);
    EXPECT_EQ(ReadProfileString(file, c.section, c.key, "D", c.bufferSize), expected) << c.what;
  }
}

// Quoted values keep their inner spaces (q1), quotes that do not match are returned as they are
// (q3), and a ";" inside a key or value is plain text.
TEST(ProfileRead, QuotesAndCommentsFromFixture) {
  const auto file = Fixture("comments_quotes.ini");
  struct Case {
    std::string_view key;
    std::string_view expected;
  };
  const Case cases[] = {
      {"key", "D"},          {";key", "D"},        {"indented", "D"},
      {"#hash", "1"},        {"q1", "  spaced  "}, {"q2", "single"},
      {"q3", "\"mismatch'"}, {"q4", "\""},         {"q5", "\"two\""},
      {"semi;colon", "a;b"}, {"comment", "D"},     {"a line without equals", "D"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadProfileString(file, "s", c.key, "D"), c.expected) << c.key;
  // ReadProfileKeys lists, in file order, the same keys that a string read can find.
  EXPECT_EQ(ReadProfileKeys(file, "s"),
            (std::vector<std::string>{"#hash", "q1", "q2", "q3", "q4", "q5", "semi;colon"}));
}

// The first section of a name and the first key in it win. "extra", in a later section spelled
// DUP, is never seen, so repeated sections are not merged, and a key before any section is
// unreadable even under "".
TEST(ProfileRead, FirstSectionAndFirstKeyWin) {
  const auto file = Fixture("duplicates.ini");
  EXPECT_EQ(ReadProfileString(file, "dup", "key", "D"), "first");
  EXPECT_EQ(ReadProfileString(file, "DUP", "extra", "D"), "D");
  EXPECT_EQ(ReadProfileString(file, "", "orphan", "D"), "D");
  EXPECT_EQ(ReadProfileKeys(file, "dup"), (std::vector<std::string>{"key"}));
}

// Without a file, the default loses only its trailing spaces; a leading space and a trailing tab
// stay. The buffer still cuts it, the int default -2 wraps to 4294967294, and reading creates no
// file.
TEST(ProfileRead, MissingFileGivesTrimmedDefault) {
  TempDir dir;
  const auto file = dir.path() / "none.ini";
  EXPECT_EQ(ReadProfileString(file, "s", "a", "abc  "), "abc");
  EXPECT_EQ(ReadProfileString(file, "s", "a", " a\t"), " a\t");
  EXPECT_EQ(ReadProfileString(file, "s", "a", "abcdef", 3), "ab");
  EXPECT_EQ(ReadProfileInt(file, "s", "a", -2), 4294967294u);
  EXPECT_TRUE(ReadProfileKeys(file, "s").empty());
  EXPECT_FALSE(std::filesystem::exists(file));
}

// An optional sign, then digits up to the first non-digit, wrapped modulo 2^32. 4294967297 gives 1
// and -1 gives 4294967295. "- 3" and "abc" give 0, not the default 99, since the key exists, and
// quotes are stripped before parsing.
TEST(ProfileRead, IntegersWrapAsUnsigned) {
  struct Case {
    std::string_view value;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"12", 12},    {"-1", 4294967295u}, {"+5", 5},
      {"12abc", 12}, {"abc", 0},          {"", 0},
      {"- 3", 0},    {"4294967296", 0},   {"4294967297", 1},
      {"\"7\"", 7},  {"007", 7},          {"2147483648", 2147483648u},
  };
  TempDir dir;
  const auto file = dir.path() / "s.ini";
  for (const auto& c : cases) {
    dir.WriteFile(file, "[s]\r\nn=" + std::string(c.value) + "\r\n");
    EXPECT_EQ(ReadProfileInt(file, "s", "n", 99), c.expected) << c.value;
  }
}

// One edit of a write table: a key write (nullopt deletes the key) or, with
// deleteSection, the removal of a whole section.
struct Op {
  std::string_view section;
  std::string_view key;
  std::optional<std::string_view> value;
  bool deleteSection = false;
};

// One write case: an optional starting file, edits applied in order, and the exact bytes expected
// after them.
struct WriteCase {
  std::string_view what;
  std::optional<std::string_view> initial;  // nullopt: no file
  std::vector<Op> ops;
  std::string_view expected;
};

// The single-write test and the batch test share this table, so both paths must end with the same
// bytes. The function-local static builds the table once.
const std::vector<WriteCase>& WriteCases() {
  // The expectations show the write rules. A new key goes right after the section's last key line,
  // or after the header when the section has none. An edited key keeps its place and spelling but
  // loses its padding, and new lines end in CR LF. Deleting a section keeps its comment lines, and
  // the first of duplicate keys is the one edited.
  static const std::vector<WriteCase> cases = {
      {"new file", std::nullopt, {{"s", "a", "1"}}, "[s]\r\na=1\r\n"},
      {"new section at the end",
       "[s]\r\na=1\r\n",
       {{"t", "b", "2"}},
       "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
      {"new key after the last key",
       "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n",
       {{"s", "c", "3"}},
       "[s]\r\na=1\r\nc=3\r\n\r\n[t]\r\nb=2\r\n"},
      {"new key in a section without keys",
       "[s]\r\n;c\r\n[t]\r\n",
       {{"s", "a", "1"}},
       "[s]\r\na=1\r\n;c\r\n[t]\r\n"},
      {"existing key keeps place and spelling",
       "[S]\r\n  KeY = old \r\nz=9\r\n",
       {{"s", "key", "new"}},
       "[S]\r\nKeY=new\r\nz=9\r\n"},
      {"value written as given",
       "[s]\r\n",
       {{"s", "a", " v "}, {"s", "b", ""}},
       "[s]\r\na= v \r\nb=\r\n"},
      {"null value deletes the key",
       "[s]\r\na=1\r\nb=2\r\n",
       {{"s", "a", std::nullopt}},
       "[s]\r\nb=2\r\n"},
      {"deleting a missing key changes nothing",
       "[s]\nb=2",
       {{"s", "a", std::nullopt}},
       "[s]\nb=2"},
      {"section removed, comments stay",
       "; c\r\n[s]\r\na=1\r\n;keep\r\n[t]\r\nb=2\r\n",
       {{"S", "", std::nullopt, true}},
       "; c\r\n;keep\r\n[t]\r\nb=2\r\n"},
      {"edited last line gets CR LF", "[s]\r\na=1", {{"s", "a", "2"}}, "[s]\r\na=2\r\n"},
      {"key after a last line without end",
       "[s]\r\na=1",
       {{"s", "b", "2"}},
       "[s]\r\na=1\r\nb=2\r\n"},
      {"untouched last line keeps no end",
       "[s]\r\na=1\r\n;x",
       {{"s", "b", "2"}},
       "[s]\r\na=1\r\nb=2\r\n;x"},
      {"new section after a last line without end",
       "[s]\r\n;x",
       {{"t", "b", "2"}},
       "[s]\r\n;x\r\n[t]\r\nb=2\r\n"},
      {"other line ends kept", "[s]\na=1\rq\n", {{"s", "b", "2"}}, "[s]\na=1\rb=2\r\nq\n"},
      {"unknown lines kept", "[s]\n# x\nweird\na=1\n", {{"s", "a", "2"}}, "[s]\n# x\nweird\na=2\n"},
      {"first duplicate edited",
       "[d]\r\nk=1\r\nk=2\r\n[D]\r\nk=3\r\n",
       {{"d", "K", "x"}, {"d", "n", "y"}},
       "[d]\r\nk=x\r\nk=2\r\nn=y\r\n[D]\r\nk=3\r\n"},
      {"section spelling kept", "[Sys]\r\n", {{"SYS", "a", "1"}}, "[Sys]\r\na=1\r\n"},
      {"argument spaces dropped", std::nullopt, {{" s ", " a ", "1"}}, "[s]\r\na=1\r\n"},
      {"a sequence of edits",
       "[history]\r\nnow=0\r\n",
       {{"history", "0", "book,1"},
        {"history", "now", "1"},
        {"book", "0", "1"},
        {"history", "0", std::nullopt},
        {"book", "1", "\x83\x5C\x95\x5C"},
        {"history", "", std::nullopt, true},
        {"history", "page", "top"}},
       "[book]\r\n0=1\r\n1=\x83\x5C\x95\x5C\r\n[history]\r\npage=top\r\n"},
  };
  return cases;
}

// The old file is removed first, so a case with a nullopt start really begins without a file.
void Seed(const TempDir& dir, const std::filesystem::path& file,
          const std::optional<std::string_view>& initial) {
  std::filesystem::remove(file);
  if (initial) dir.WriteFile(file, *initial);
}

TEST(ProfileWrite, EditsTheFileInPlace) {
  TempDir dir;
  const auto file = dir.path() / "s.ini";
  for (const auto& c : WriteCases()) {
    Seed(dir, file, c.initial);
    for (const auto& op : c.ops) {
      const bool ok = op.deleteSection ? DeleteProfileSection(file, op.section)
                                       : WriteProfileString(file, op.section, op.key, op.value);
      EXPECT_TRUE(ok) << c.what;
    }
    EXPECT_EQ(ReadFile(file), c.expected) << c.what;
  }
}

// Each edit goes to a batch and, as a single write, to a second file. After every edit, reads
// through the batch must match reads of that file. Before Commit the batch file must still hold
// its starting bytes, and after Commit the two files must be byte-identical.
TEST(ProfileWrite, BatchLeavesTheSameBytesAsSingleWrites) {
  TempDir dir;
  const auto batchFile = dir.path() / "batch.ini";
  const auto singleFile = dir.path() / "single.ini";
  for (const auto& c : WriteCases()) {
    Seed(dir, batchFile, c.initial);
    Seed(dir, singleFile, c.initial);
    ProfileBatch batch(batchFile);
    for (const auto& op : c.ops) {
      if (op.deleteSection) {
        batch.DeleteSection(op.section);
        DeleteProfileSection(singleFile, op.section);
      } else {
        batch.WriteString(op.section, op.key, op.value);
        WriteProfileString(singleFile, op.section, op.key, op.value);
      }
      // Reads of the batch see its own earlier writes.
      EXPECT_EQ(batch.ReadString(op.section, op.key, "<none>"),
                ReadProfileString(singleFile, op.section, op.key, "<none>"))
          << c.what;
      EXPECT_EQ(batch.ReadKeys(op.section), ReadProfileKeys(singleFile, op.section)) << c.what;
    }
    // A case with no starting file expects empty bytes here, so the batch has not created the file
    // before Commit.
    EXPECT_EQ(ReadFile(batchFile), c.initial.value_or("")) << c.what << ": written before Commit";
    EXPECT_TRUE(batch.Commit()) << c.what;
    EXPECT_EQ(ReadFile(batchFile), ReadFile(singleFile)) << c.what;
    EXPECT_EQ(ReadFile(batchFile), c.expected) << c.what;
  }
}

// The reader trims the padding the writer kept, and "-1" reads back wrapped to 4294967295.
TEST(ProfileWrite, WriteReadsBackTrimmed) {
  TempDir dir;
  const auto file = dir.path() / "s.ini";
  ASSERT_TRUE(WriteProfileString(file, "s", "a", "  x y  "));
  EXPECT_EQ(ReadProfileString(file, "s", "a", ""), "x y");
  ASSERT_TRUE(WriteProfileString(file, "s", "n", "-1"));
  EXPECT_EQ(ReadProfileInt(file, "s", "n", 0), 4294967295u);
}

// Each refused name or value would read back as something else. An "=" or a line break would split
// the key, a "]" or CR would end the section name, and a key starting with "[" or ";" would become
// a section or a comment. A refused write returns false and creates no file.
TEST(ProfileWrite, RefusesWhatWouldNotReadBack) {
  struct Case {
    std::string_view section;
    std::string_view key;
    std::string_view value;
  };
  const Case cases[] = {
      {"s", "a=b", "1"},
      {"s", "a\nb", "1"},
      {"s", "a", "1\r\n[t]"},
      {"s]x", "a", "1"},
      {"s\r", "a", "1"},
      {"s", "[t", "1"},
      {"s", ";a", "1"},
      // The reader trims tabs and vertical tabs too; so these names would be
      // another key, a section line or a comment when read.
      {"s", "\tk", "v"},
      {"s", "k\t", "v"},
      {"s", "\v k", "v"},
      {"s", "\t[x", "v"},
      {"s", "\t;c", "v"},
      {"\ts", "a", "1"},
      {"s\v", "a", "1"},
      // A lone lead byte at the end swallows the "]" of the section line.
      {"\x94", "a", "1"},
      {"ab\x83", "a", "1"},
  };
  TempDir dir;
  const auto file = dir.path() / "s.ini";
  for (const auto& c : cases) {
    EXPECT_FALSE(WriteProfileString(file, c.section, c.key, c.value)) << c.key << c.value;
    EXPECT_FALSE(std::filesystem::exists(file)) << c.key << c.value;
  }
  dir.WriteFile(file, "[s]\r\na=1\r\n");
  ProfileBatch batch(file);
  batch.WriteString("s", "b", "2");
  batch.WriteString("s", "c", "x\ny");
  // Commit reports failure because the c value holds a line break. The accepted b=2 still reaches
  // the file, while c never does.
  EXPECT_FALSE(batch.Commit());
  EXPECT_EQ(ReadFile(file), "[s]\r\na=1\r\nb=2\r\n");
}

TEST(ProfileWrite, NamesWithBlanksOrCharactersInsideReadBack) {
  TempDir dir;
  const auto file = dir.path() / "s.ini";
  // Tabs inside a name, and a lead byte with its second byte, stay.
  for (std::string_view section : {"a\tb", "\x83\x5D", "x\x94\x5C"}) {
    for (std::string_view key : {"k\tk", "\x83\x41", "k\x94"}) {
      // Every pair goes into the same file in turn, so each write edits a file that already holds
      // the earlier keys.
      ASSERT_TRUE(WriteProfileString(file, section, key, "v")) << section << key;
      EXPECT_EQ(ReadProfileString(file, section, key, "def"), "v") << section << key;
    }
  }
}

// Every line of the key in [s] goes, including "A=3", which differs only in case; the same key in
// [t] stays.
TEST(ProfileWrite, DeletingAKeyTakesEveryLineOfIt) {
  TempDir dir;
  const auto file = dir.path() / "s.ini";
  dir.WriteFile(file, "[s]\r\na=1\r\nb=2\r\nA=3\r\n[t]\r\na=4\r\n");
  ASSERT_TRUE(WriteProfileString(file, "s", "a", std::nullopt));
  EXPECT_EQ(ReadProfileString(file, "s", "a", "gone"), "gone");
  EXPECT_EQ(ReadFile(file), "[s]\r\nb=2\r\n[t]\r\na=4\r\n");
}

// A FIFO and a device are refused: reads give the default and writes fail. A file one byte over
// kMaxProfileFileBytes is read as missing, refused for writes and left unchanged, while a file of
// exactly that size is read.
TEST(ProfileRead, OnlyRegularFilesOfBoundedSizeAreRead) {
  TempDir dir;
  // A FIFO nobody writes would block the open and the read forever.
  const auto fifo = dir.path() / "fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadProfileString(fifo, "s", "a", "D"), "D");
  EXPECT_FALSE(WriteProfileString(fifo, "s", "a", "1"));
  // A device never ends.
  EXPECT_EQ(ReadProfileString("/dev/zero", "s", "a", "D"), "D");

  const auto big = dir.path() / "big.ini";
  std::string bytes = "[s]\r\na=1\r\n";
  bytes.resize(kMaxProfileFileBytes + 1, ' ');
  dir.WriteFile(big, bytes);
  EXPECT_EQ(ReadProfileString(big, "s", "a", "D"), "D");
  EXPECT_FALSE(WriteProfileString(big, "s", "b", "2"));
  EXPECT_EQ(ReadFile(big), bytes);
  bytes.resize(kMaxProfileFileBytes);
  dir.WriteFile(big, bytes);
  EXPECT_EQ(ReadProfileString(big, "s", "a", "D"), "1");
}

// A missing parent folder is not created. A directory standing in for the file fails every call,
// stays empty, and leaves nothing named folder.ini.* beside it, as the loop checks.
TEST(ProfileWrite, UnwritablePlaceFailsAndLeavesNothing) {
  TempDir dir;
  const auto missing = dir.path() / "no" / "such" / "s.ini";
  EXPECT_FALSE(WriteProfileString(missing, "s", "a", "1"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));

  const auto folder = dir.path() / "folder.ini";
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(WriteProfileString(folder, "s", "a", "1"));
  EXPECT_FALSE(DeleteProfileSection(folder, "s"));
  EXPECT_EQ(ReadProfileString(folder, "s", "a", "D"), "D");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find("folder.ini."), std::string::npos)
        << entry.path();
  }
}

// With a scheduler set, Commit(Durability::Rename) keeps the bytes in memory and calls the
// scheduler once, and reads in this process see them at once. A durable WriteProfileString writes
// them together with its own edit. FlushProfileWrites writes whatever is waiting, returns false
// while a file cannot be written, and keeps those bytes waiting.
TEST(ProfileWaitingWrites, DisplayStateWaitsForTheFlushAndReadsSeeItAtOnce) {
  TempDir dir;
  const auto file = dir.path() / "s.ini";
  dir.WriteFile(file, "[book]\r\n0=1\r\n");
  int scheduled = 0;
  // The scheduler only counts its calls and never flushes, so the test alone decides when
  // FlushProfileWrites runs.
  SetProfileWriteScheduler([&scheduled] { ++scheduled; });

  ProfileBatch shown(file);
  shown.WriteString("history", "page", "7");
  EXPECT_TRUE(shown.Commit(Durability::Rename));
  EXPECT_EQ(scheduled, 1);
  // The file waits; this process sees the new page at once.
  EXPECT_EQ(ReadFile(file), "[book]\r\n0=1\r\n");
  EXPECT_EQ(ReadProfileString(file, "history", "page", ""), "7");

  // A durable write takes the waiting bytes along with its own.
  EXPECT_TRUE(WriteProfileString(file, "book", "0", "2"));
  EXPECT_EQ(ReadFile(file), "[book]\r\n0=2\r\n[history]\r\npage=7\r\n");

  ProfileBatch next(file);
  next.WriteString("history", "page", "8");
  EXPECT_TRUE(next.Commit(Durability::Rename));
  EXPECT_TRUE(FlushProfileWrites());
  EXPECT_EQ(ReadFile(file), "[book]\r\n0=2\r\n[history]\r\npage=8\r\n");

  // A file that cannot be written keeps its bytes waiting, still read here.
  const auto blocked = dir.path() / "gone" / "s.ini";
  ProfileBatch lost(blocked);
  lost.WriteString("history", "page", "9");
  EXPECT_TRUE(lost.Commit(Durability::Rename));
  // The flush fails because the folder "gone" does not exist yet; once it is made, the next flush
  // writes the waiting bytes.
  EXPECT_FALSE(FlushProfileWrites());
  EXPECT_EQ(ReadProfileString(blocked, "history", "page", ""), "9");
  EXPECT_FALSE(std::filesystem::exists(blocked));

  // A null scheduler turns waiting off, so the following commits reach the file at once.
  SetProfileWriteScheduler(nullptr);
  std::filesystem::create_directory(dir.path() / "gone");
  EXPECT_TRUE(FlushProfileWrites());
  EXPECT_EQ(ReadFile(blocked), "[history]\r\npage=9\r\n");
  // Without a scheduler nothing waits.
  EXPECT_TRUE(WriteProfileString(file, "history", "page", "10"));
  ProfileBatch direct(file);
  direct.WriteString("history", "now", "1");
  EXPECT_TRUE(direct.Commit(Durability::Rename));
  EXPECT_EQ(ReadFile(file), "[book]\r\n0=2\r\n[history]\r\npage=10\r\nnow=1\r\n");
}

// Junk from a fixture, then 200000 random bytes and a 1 MiB line with no line end. Every read must
// stay under the buffer size without failing, and a write must keep all the old bytes as the start
// of the file.
TEST(ProfileJunk, ReadsAndWritesWithoutHarm) {
  TempDir dir;
  const auto file = dir.path() / "junk.ini";
  std::string junk = ReadFile(Fixture("junk.ini"));
  ASSERT_FALSE(junk.empty());
  std::mt19937 random(7);
  std::string noise(200000, '\0');
  for (auto& c : noise) c = static_cast<char>(random());
  junk += noise;
  junk += std::string(1 << 20, 'x');  // one huge line
  dir.WriteFile(file, junk);

  for (std::string_view section : {"s", "", "\x83", "x"}) {
    // The key with an embedded NUL is built with an explicit length of 3, since a plain literal
    // would stop at the "\0".
    for (std::string_view key : {std::string_view("a"), std::string_view(""), std::string_view("="),
                                 std::string_view("a\0b", 3)}) {
      EXPECT_LT(ReadProfileString(file, section, key, "").size(), kDefaultProfileBuffer);
      ReadProfileInt(file, section, key, 0);
    }
    ReadProfileKeys(file, section);
  }
  ASSERT_TRUE(WriteProfileString(file, "brisca", "size", "2"));
  EXPECT_EQ(ReadProfileInt(file, "brisca", "size", 0), 2u);
  const std::string after = ReadFile(file);
  // The new section is added after the junk, so the junk itself is left unchanged at the start of
  // the file.
  EXPECT_EQ(after.substr(0, junk.size()), junk.substr(0, junk.size()));
}

}  // namespace
}  // namespace brisca::platform
