/*
 * Tests reading pages from a book file, splitting link lines, rewriting one page in place and
 * stepping page ids. The reading and writing tests put a book in a temporary folder, call
 * ReadPageText or ReplacePage, and compare the returned text or the file's bytes. A
 * RecordingUiPort made in the test gathers the messages shown meanwhile. The ReplacePage tests
 * also pin how the "<book>.temp" file is handled, what is kept of the book's mode and links, how
 * concurrent saves share one book, and what is refused: unwritable books, files that are not
 * regular files, and lines too long to read.
 */
#include "core/book.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/message_port.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca::core {
namespace {

using test::ReadFile;
using test::Sj;
using test::TempDir;

// The fixture holds trail bytes 0x5B, 0x5C and 0x5D in headings, titles, plain
// and link lines, and a line whose bytes (but not characters) hold "[#1]".
TEST(ReadPageText, TrailBytesAreNeverMarkers) {
  const auto book = test::FixtureFile("core", "book/trail_bytes.txt");
  // Page "" is the one under "[#]", and its lines come back ending in CR LF.
  EXPECT_EQ(ReadPageText("", book), Sj("目次ソ\r\n[1]データ表\r\nゾーンの説明ー\r\n"));
  EXPECT_EQ(ReadPageText("1", book),
            Sj("表ソ能ゾ従\r\n  インデント\r\n　全角で始まる\r\n  [2]ゾーン\r\nゼ#2]ではない\r\n"));
  // The last line has no line end and is still a line.
  EXPECT_EQ(ReadPageText("2", book), Sj("ゾーン\r\n本文ー\r\n"));
  // An id that no heading carries gives empty text.
  EXPECT_EQ(ReadPageText("3", book), "");
}

struct ScanCase {
  std::string_view book;
  std::string_view id;
  std::string_view text;  // what ReadPageText returns
};

// Ids compare as text, so "[#01]" is not page "1", and looking up "[#1]" does not match "[#11]".
// The title starts after the line's first ']', so "a]b[#3]c" gives "b[#3]c" and "Intro [#3]Access"
// gives "Access".
const ScanCase kScanCases[] = {
    {"[#1]one\r\na\r\n[#11]eleven\r\nb\r\n", "1", "one\r\na\r\n"},
    {"[#1]one\r\na\r\n[#11]eleven\r\nb\r\n", "11", "eleven\r\nb\r\n"},
    {"[#01]x\r\n", "1", ""},
    {"Intro [#3]Access\r\nbus\r\n", "3", "Access\r\nbus\r\n"},
    {"a]b[#3]c\r\n", "3", "b[#3]c\r\n"},
    // "[#" alone ends the page.
    {"[#1]t\r\nbody\r\nsee [# here\r\nlost\r\n", "1", "t\r\nbody\r\n"},
    // The same heading again restarts the page, except right after the heading.
    {"[#1]first\r\na\r\n[#1]second\r\nb\r\n", "1", "second\r\nb\r\n"},
    {"[#1]first\r\n[#1]second\r\nb\r\n", "1", "first\r\n"},
    // A page with the same identifier behind another page is never reached.
    {"[#1]first\r\na\r\n[#2]two\r\n[#1]later\r\nb\r\n", "1", "first\r\na\r\n"},
    {"[#]contents\r\n[1]go\r\n[#1]one\r\n", "", "contents\r\n[1]go\r\n"},
    {"[#5]last", "5", "last\r\n"},
    {"", "1", ""},
    // Lines are taken as they are: no trimming, a lone CR stays.
    {"[#1]t\n  lead\ttab \r\nmid\rcr\n", "1", "t\r\n  lead\ttab \r\nmid\rcr\r\n"},
    {"[#1]t\r\nkept\r\n\x1A[#1]gone\r\n", "1", "t\r\nkept\r\n"},
};

TEST(ReadPageText, FollowsThePageScan) {
  TempDir dir;
  const auto book = dir.path() / "b.txt";
  for (const auto& c : kScanCases) {
    dir.WriteFile(book, c.book);
    EXPECT_EQ(ReadPageText(c.id, book), c.text) << c.book << " id " << c.id;
  }
}

TEST(ReadPageText, MissingBookShowsTheOpenError) {
  TempDir dir;
  platform::RecordingUiPort ui;
  // A missing file and a folder both give empty text and one warning that names the path.
  for (const auto& book : {dir.path() / "missing.txt", dir.path()}) {
    ui.messages.clear();
    EXPECT_EQ(ReadPageText("1", book), "");
    ASSERT_EQ(ui.messages.size(), 1u) << book;
    EXPECT_EQ(ui.messages[0].text, book.string() + "が見つかりません。");
    EXPECT_EQ(ui.messages[0].caption, "オープンエラー");
    EXPECT_EQ(ui.messages[0].icon, platform::MsgIcon::Warning);
  }
}

struct LinkCase {
  std::string_view line;
  bool isLink;
  std::string_view target;
  std::string_view label;
};

// The target lies between the first '[' and the first ']', and the label is the rest of the line,
// so "[a]b]c" keeps "b]c" as its label. With the ']' first, "x]y[5" gives an empty target and the
// label "5". A byte that follows a two-byte character's first byte never counts as a bracket.
const LinkCase kLinkCases[] = {
    {"[5]Hotels", true, "5", "Hotels"},
    {"See [5]Hotels", true, "5", "Hotels"},
    {"[a]b]c", true, "a", "b]c"},
    {"x]y[5", true, "", "5"},
    {"[]", true, "", ""},
    {"plain text", false, "", ""},
    {"only [ open", false, "", ""},
    {"\x83\x66\x81\x5B\x83\x5E", false, "", ""},       // データ
    {"\x83\x5D\x81\x5B\x83\x93", false, "", ""},       // ゾーン: raw 0x5D and 0x5B
    {"\x83\x5D[12]\x95\x5C", true, "12", "\x95\x5C"},  // ゾ[12]表
    {"[\x83\x5D]\x83\x5D", true, "\x83\x5D", "\x83\x5D"},
};

TEST(SplitLinkLine, SplitsAtTheFirstBracketsOnCharacterBoundaries) {
  for (const auto& c : kLinkCases) {
    const auto link = SplitLinkLine(c.line);
    ASSERT_EQ(link.has_value(), c.isLink) << c.line;
    if (!link) continue;
    EXPECT_EQ(link->target, c.target) << c.line;
    EXPECT_EQ(link->label, c.label) << c.line;
  }
}

struct ReplaceCase {
  std::string_view name;
  std::string_view book;
  std::string_view id;
  std::string_view page;
  std::string_view result;
};

// The page text's leading "\n" becomes an empty line before the heading, and every LF is written
// as CR LF. Because of this, each save of a page adds one empty line to the page before it. A
// missing id is appended at the end, and every heading that carries the id is replaced, as "second
// heading with the same id" shows.
const ReplaceCase kReplaceCases[] = {
    {"append", "[#1]A\r\na\r\n", "2", "\n[#2]B\nb\n", "[#1]A\r\na\r\n\r\n[#2]B\r\nb\r\n"},
    {"replace middle", "[#1]A\r\na\r\n[#2]B\r\nold1\r\nold2\r\n[#3]C\r\nc\r\n", "2",
     "\n[#2]New\r\nn1\r\nn2\n", "[#1]A\r\na\r\n\r\n[#2]New\r\nn1\r\nn2\r\n[#3]C\r\nc\r\n"},
    {"each save adds an empty line", "[#1]A\r\n\r\n[#2]B\r\nb\r\n", "2", "\n[#2]B\r\nb\n",
     "[#1]A\r\n\r\n\r\n[#2]B\r\nb\r\n"},
    {"last line without line end", "[#1]A\nlast", "2", "\n[#2]B\n",
     "[#1]A\r\nlast\r\n\r\n[#2]B\r\n"},
    {"replace last page without line end", "[#1]A\r\n[#2]B\r\nold", "2", "\n[#2]C\n",
     "[#1]A\r\n\r\n[#2]C\r\n"},
    {"second heading with the same id", "[#1]A\r\na\r\n[#2]B\r\n[#1]again\r\nz\r\n", "1",
     "\n[#1]N\n", "\r\n[#1]N\r\n[#2]B\r\n\r\n[#1]N\r\n"},
    {"heading right after heading", "[#1]A\r\n[#2]B\r\nb\r\n", "1", "\n[#1]N\n",
     "\r\n[#1]N\r\n[#2]B\r\nb\r\n"},
    {"empty book", "", "", "\n[#]Top\n", "\r\n[#]Top\r\n"},
    {"page text without a final line break", "[#1]A\r\n[#2]B\r\n", "1", "\n[#1]N",
     "\r\n[#1]N\r\n[#2]B\r\n"},
    // Every other line is copied byte for byte, whatever the bytes are.
    {"other lines untouched", "\xFF\xFE\x80\r\n\x81\x5B#1]x\r\nlone\rcr\n[#1]A\r\n", "1",
     "\n[#1]N\n", "\xFF\xFE\x80\r\n\x81\x5B#1]x\r\nlone\rcr\r\n\r\n[#1]N\r\n"},
    // What follows the 0x1A that ends the book is kept behind it, untouched.
    {"bytes after the end mark",
     "[#1]A\r\na\r\n\x1A"
     "junk[#2]\n",
     "2", "\n[#2]B\n",
     "[#1]A\r\na\r\n\r\n[#2]B\r\n\x1A"
     "junk[#2]\n"},
    {"end mark inside a line",
     "[#1]A\r\nab\x1A"
     "cd",
     "1", "\n[#1]N\n",
     "\r\n[#1]N\r\n\x1A"
     "cd"},
    {"trail bytes in the page", "[#1]A\r\n[#2]\x83\x5D\r\n\x83\x5C\r\n", "2",
     "\n[#2]\x95\x5C\n[1]\x83\x5D\n", "[#1]A\r\n\r\n[#2]\x95\x5C\r\n[1]\x83\x5D\r\n"},
};

TEST(ReplacePage, PutsThePageTextInPlaceOrAppendsIt) {
  TempDir dir;
  const auto book = dir.path() / "b.txt";
  for (const auto& c : kReplaceCases) {
    dir.WriteFile(book, c.book);
    EXPECT_EQ(ReplacePage(c.id, book, c.page), ReplaceResult::Saved) << c.name;
    EXPECT_EQ(ReadFile(book), c.result) << c.name;
    // After every save the temporary file must be gone.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.txt.temp")) << c.name;
  }
}

TEST(ReplacePage, WrittenPageReadsBack) {
  TempDir dir;
  const auto book = dir.path() / "b.txt";
  std::filesystem::copy_file(test::FixtureFile("core", "book/trail_bytes.txt"), book);
  const std::string page = Sj("\n[#1]ソ表\r\n[2]ゾーン\r\nデータ\n");
  ASSERT_EQ(ReplacePage("1", book, page), ReplaceResult::Saved);
  EXPECT_EQ(ReadPageText("1", book), Sj("ソ表\r\n[2]ゾーン\r\nデータ\r\n"));
  EXPECT_EQ(ReadPageText("2", book), Sj("ゾーン\r\n本文ー\r\n"));
  // Page "" now ends in an empty line, which comes from the "\n" the new page starts with.
  EXPECT_EQ(ReadPageText("", book), Sj("目次ソ\r\n[1]データ表\r\nゾーンの説明ー\r\n\r\n"));
}

TEST(ReplacePage, StaleTemporaryFileIsOverwritten) {
  TempDir dir;
  const auto book = dir.path() / "b.txt";
  dir.WriteFile(book, "[#1]A\r\n");
  // A leftover temporary file longer than the new book must leave none of its tail in the result.
  dir.WriteFile(dir.path() / "b.txt.temp", "left by a crash, much longer than the new book\r\n");
  ASSERT_EQ(ReplacePage("1", book, "\n[#1]B\n"), ReplaceResult::Saved);
  EXPECT_EQ(ReadFile(book), "\r\n[#1]B\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.txt.temp"));
}

TEST(ReplacePage, KeepsTheBookPermissions) {
  TempDir dir;
  const auto book = dir.path() / "b.txt";
  dir.WriteFile(book, "[#1]A\r\n");
  // After the save the book must still have mode 0640.
  ASSERT_EQ(::chmod(book.c_str(), 0640), 0);
  ASSERT_EQ(ReplacePage("1", book, "\n[#1]B\n"), ReplaceResult::Saved);
  struct stat st {};
  ASSERT_EQ(::stat(book.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ReplacePage, BookBehindALinkIsChangedWhereItLies) {
  TempDir dir;
  const auto real = dir.path() / "real.txt";
  const auto link = dir.path() / "link.txt";
  dir.WriteFile(real, "[#1]A\r\n");
  std::filesystem::create_symlink(real, link);
  ASSERT_EQ(ReplacePage("1", link, "\n[#1]B\n"), ReplaceResult::Saved);
  // The link stays a link, and the file it points to gets the new text.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(real), "\r\n[#1]B\r\n");
}

TEST(ReplacePage, FailureLeavesTheBookUnchangedAndSaysSo) {
  TempDir dir;
  const auto book = dir.path() / "b.txt";
  dir.WriteFile(book, "[#1]A\r\nkeep me\r\n");
  // A folder where the temporary file must go cannot be replaced by a file.
  std::filesystem::create_directory(dir.path() / "b.txt.temp");
  // With a folder in the temporary file's place the save fails, and both the book and the folder
  // stay as they were.
  EXPECT_EQ(ReplacePage("1", book, "\n[#1]B\n"), ReplaceResult::WriteFailed);
  EXPECT_EQ(ReadFile(book), "[#1]A\r\nkeep me\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "b.txt.temp"));
}

TEST(ReplacePage, SavesOfOneBookAtOnceTakeTurnsAndLoseNothing) {
  TempDir dir;
  const auto book = dir.path() / "b.txt";
  dir.WriteFile(book, "[#]Top\r\n");
  // Two writers (the viewer and brisca-book, say) save different pages of the
  // same book over and over; each save must keep the other's latest page.
  auto saveMany = [&book](const std::string& id) {
    for (int i = 0; i < 40; ++i) {
      const std::string page = "\n[#" + id + "]T" + std::to_string(i) + "\n";
      EXPECT_EQ(ReplacePage(id, book, page), ReplaceResult::Saved);
    }
  };
  std::thread first(saveMany, "1");
  std::thread second(saveMany, "2");
  first.join();
  second.join();
  // Each save puts an empty line before its heading, which ends up in the body
  // of the page before it; only the titles tell which save won.
  EXPECT_EQ(ReadPageText("1", book).substr(0, 5), "T39\r\n");
  EXPECT_EQ(ReadPageText("2", book).substr(0, 5), "T39\r\n");
  EXPECT_EQ(ReadPageText("", book).substr(0, 5), "Top\r\n");
}

TEST(ReplacePage, MissingBookShowsTheOpenErrorAndCreatesNothing) {
  TempDir dir;
  platform::RecordingUiPort ui;
  const auto book = dir.path() / "missing.txt";
  // A missing book is refused before any temporary file or empty book is made.
  EXPECT_EQ(ReplacePage("1", book, "\n[#1]B\n"), ReplaceResult::BookUnreadable);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "オープンエラー");
  EXPECT_FALSE(std::filesystem::exists(book));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.txt.temp"));
}

TEST(ReplacePage, SameHeadingRightAfterTheHeadingIsReplacedToo) {
  TempDir dir;
  const auto book = dir.path() / "b.txt";
  // Kept, the second "[#1]" would restart the page and hide the saved one.
  dir.WriteFile(book, "[#1]A\r\n[#1]B\r\nold\r\n[#2]C\r\n");
  ASSERT_EQ(ReplacePage("1", book, "[#1]N\nnew\n"), ReplaceResult::Saved);
  // Both "[#1]" headings are replaced by the page text, so the page reads as the saved one.
  EXPECT_EQ(ReadFile(book), "[#1]N\r\nnew\r\n[#1]N\r\nnew\r\n[#2]C\r\n");
  EXPECT_EQ(ReadPageText("1", book), "N\r\nnew\r\n");
  EXPECT_EQ(ReadPageText("2", book), "C\r\n");
}

TEST(ReplacePage, BookTheUserMayNotWriteIsRefused) {
  TempDir dir;
  // The folder lets anyone replace files in it; the books do not.
  const auto folder = dir.path() / "shared";
  // The outer folder at 0755 and the shared one at 0777 let any user create and rename files in
  // the shared folder, so only each book's own mode can stop a save.
  std::filesystem::create_directory(folder);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  const auto ownBook = folder / "own.txt";
  const auto othersBook = folder / "others.txt";
  dir.WriteFile(ownBook, "[#1]A\r\n");
  dir.WriteFile(othersBook, "[#1]A\r\n");
  ASSERT_EQ(::chmod(othersBook.c_str(), 0644), 0);
  constexpr uid_t kNobody = 65534;
  // As root, own.txt is handed to the user the saves run as, which makes it that user's own book,
  // read-only at 0444. others.txt stays root's, at 0644.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(ownBook.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(ownBook.c_str(), 0444), 0);

  // Root may write every file, so the saves run as another user.
  const auto saveAs = [&](const std::filesystem::path& book) {
    if (::geteuid() != 0) return ReplacePage("1", book, "\n[#1]B\n");
    // Root's saves run in a forked child that drops to the other user and hands the ReplaceResult
    // back as its exit status.
    const pid_t child = ::fork();
    if (child == 0) {
      // Exit status 100 reports that the child could not drop its rights.
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
      ::_exit(static_cast<int>(ReplacePage("1", book, "\n[#1]B\n")));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<ReplaceResult>(WEXITSTATUS(status));
  };
  for (const auto& book : {ownBook, othersBook}) {
    // Without root, others.txt belongs to the test's own user, so it cannot stand for someone
    // else's book.
    if (book == othersBook && ::geteuid() != 0) continue;  // only root can own it
    EXPECT_EQ(saveAs(book), ReplaceResult::ReadOnly) << book;
    EXPECT_EQ(ReadFile(book), "[#1]A\r\n") << book;
    EXPECT_FALSE(std::filesystem::exists(book.string() + ".temp")) << book;
  }
}

TEST(ReplacePage, OnlyRegularFilesAreBooks) {
  TempDir dir;
  platform::RecordingUiPort ui;
  // Opening a FIFO nobody writes would block forever.
  const auto fifo = dir.path() / "fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO and a device both read as empty text and are refused for saving.
  for (const std::filesystem::path& book : {fifo, std::filesystem::path("/dev/zero")}) {
    EXPECT_EQ(ReadPageText("1", book), "") << book;
    EXPECT_EQ(ReplacePage("1", book, "\n[#1]B\n"), ReplaceResult::BookUnreadable) << book;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "fifo.txt.temp"));
}

TEST(ReplacePage, LineTooLongToReadLeavesTheBookAndNamesTheLine) {
  TempDir dir;
  platform::RecordingUiPort ui;
  const auto book = dir.path() / "b.txt";
  std::string bytes = "[#1]A\r\nbody\r\n";
  // A line of exactly kMaxLineBytes bytes already counts as too long.
  bytes.append(BookReader::kMaxLineBytes, 'x');
  bytes.append("\r\n[#2]C\r\n");
  dir.WriteFile(book, bytes);
  EXPECT_EQ(ReplacePage("1", book, "\n[#1]B\n"), ReplaceResult::WriteFailed);
  EXPECT_EQ(ReadFile(book), bytes);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.txt.temp"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, book.string() + "の3行目は長すぎるため、そこから先を読めません。");
  // Pages before the line are still shown, with the same message.
  ui.messages.clear();
  EXPECT_EQ(ReadPageText("1", book), "A\r\nbody\r\n");
  EXPECT_EQ(ui.messages.size(), 1u);
}

struct StepCase {
  std::string_view id;
  bool up;
  std::string_view expected;
};

// Ids step in shortlex order: shorter ids come first, and ids of one length go by their numbers.
// So "9" up is "00", and "000" down is "99". "" is the first id and does not step down. The width
// is kept while the number fits in it, so "009" up is "010", and "12a" up gives "013". Ten-digit
// ids step exactly past 32 bits.
constexpr StepCase kSteps[] = {
    {"", true, "0"},
    {"0", false, ""},
    {"9", true, "00"},
    {"00", false, "9"},
    {"099", true, "100"},
    {"100", false, "099"},
    {"12a", true, "013"},
    {"009", true, "010"},
    {"010", false, "009"},
    {"10", false, "09"},
    {"5", false, "4"},
    {"000", false, "99"},
    {"", false, ""},
    // Ten digits go beyond 32 bits and still step exactly.
    {"2147483647", true, "2147483648"},
    {"2147483648", false, "2147483647"},
    {"4294967295", true, "4294967296"},
    {"9999999998", true, "9999999999"},
    {"9999999999", true, "00000000000"},
    {"0000000000", false, "999999999"},
    {"0000000001", false, "0000000000"},
    {"0999999999", true, "1000000000"},
    // Far beyond an identifier, numbers at the limits stay put.
    {"-9223372036854775808", false, "-9223372036854775808"},
    {"-9223372036854775808", true, "-9223372036854775808"},
    {"-9223372036854775807", false, "-9223372036854775807"},
};

TEST(StepPageId, FollowsShortlexOrder) {
  for (const auto& c : kSteps) {
    EXPECT_EQ(StepPageId(c.id, c.up), c.expected) << c.id << (c.up ? " up" : " down");
  }
}

TEST(StepPageId, UpAndDownWalkEveryShortIdentifierInOrder) {
  // "", "0" ... "9", "00" ... "99", "000" ... "999" in page order.
  std::vector<std::string> order{""};
  // Builds 1 + 10 + 100 + 1000 = 1111 ids, each zero-padded to its width.
  for (int width = 1; width <= 3; ++width) {
    int count = 1;
    for (int i = 0; i < width; ++i) count *= 10;
    for (int v = 0; v < count; ++v) {
      std::string s = std::to_string(v);
      order.push_back(std::string(static_cast<std::size_t>(width) - s.size(), '0') + s);
    }
  }
  // Each neighbouring pair is checked both ways, so up and down undo each other over the whole
  // range.
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    ASSERT_EQ(StepPageId(order[i], true), order[i + 1]) << order[i];
    ASSERT_EQ(StepPageId(order[i + 1], false), order[i]) << order[i + 1];
  }
}

}  // namespace
}  // namespace brisca::core
