// brisca-book as a user runs it: the real program, small books, and what it
// prints, writes and exits with.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

using test::Sj;

// Looks up `name` among the test files kept under the "cli" group, for books that hold known
// faults.
fs::path Fixture(std::string_view name) { return test::FixtureFile("cli", name); }

// What one run of brisca-book left behind: everything it wrote to standard output and standard
// error, byte for byte, and how it ended.
struct Outcome {
  std::string out;
  std::string err;
  // Stays -1 only if the run never reached waitpid; otherwise it is the exit code, or 128 plus the
  // signal number when a signal killed the program, as a shell reports it (killed by signal 9
  // gives 137).
  int status = -1;
};

// Runs brisca-book with `args`, `input` on its standard input.
Outcome BriscaBook(const TempDir& dir, const std::vector<std::string>& args,
                   std::string_view input = {},
                   const fs::path& program = test::StageDir() / "brisca-book") {
  // The three streams go through files, not pipes: the parent waits for the child before it reads
  // anything, so a child that wrote more than a pipe holds would block forever.
  const fs::path in = dir.path() / "stdin", out = dir.path() / "stdout",
                 err = dir.path() / "stderr";
  // Written even when empty, so standard input is always a file: a command that reads its page
  // text meets the end of input at once instead of waiting on the terminal.
  dir.WriteFile(in, input);
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  // execv takes a null-terminated array of char*; these point into the strings of `argv`, which
  // must outlive the call, as they do here.
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The three opens give the input, output and error files in the order of descriptors 0, 1 and
    // 2, so the loop below can dup2 each one onto its index.
    const int fds[3] = {open(in.c_str(), O_RDONLY),
                        open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                        open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
    for (int i = 0; i < 3; ++i) dup2(fds[i], i);
    // execv returns only when it fails; _exit then ends the child with 127 without running the
    // test process's exit handlers or flushing its buffers a second time.
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  Outcome run;
  int status = 0;
  waitpid(pid, &status, 0);
  // A status of 2 means bad input and 1 a finding or a failed file in the cases below; signals
  // land above 128 so they never pass for either.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

// A small book in the viewer's format: "[#id]" starts a page whose first line is its title, "[id]"
// is a link, lines end in CRLF and the last line has none. Its text holds ソ and 表, whose second
// CP932 byte is a backslash, as the search test relies on.
const std::string kTrailBook =
    "[#]目次ソ\r\n[1]データ表\r\nゾーンの説明ー\r\n"
    "[#1]表ソ能ゾ従\r\n  [2]ゾーン\r\n[#2]ゾーン\r\n本文ー";

class BriscaBookTest : public ::testing::Test {
 protected:
  // Every test gets a new folder and a new copy of the book, converted to CP932 by Sj, so a test
  // that writes cannot change what the next one reads.
  void SetUp() override {
    m_book = m_dir.path() / "本.txt";
    m_dir.WriteFile(m_book, Sj(kTrailBook));
  }
  Outcome Book(const std::vector<std::string>& args, std::string_view input = {}) {
    return BriscaBook(m_dir, args, input);
  }
  TempDir m_dir;
  fs::path m_book;
};

// One line per page, "id TAB title", in file order; the contents page's id is empty, so its line
// starts with the tab. Without --encoding the output is UTF-8; with cp932 it is the same text in
// CP932 bytes.
TEST_F(BriscaBookTest, PagesListsEveryHeadingInFileOrder) {
  const Outcome run = Book({"pages", m_book.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "\t目次ソ\n1\t表ソ能ゾ従\n2\tゾーン\n");
  EXPECT_EQ(Book({"--encoding", "cp932", "pages", m_book.string()}).out,
            Sj("\t目次ソ\n1\t表ソ能ゾ従\n2\tゾーン\n"));
}

// The settings file of the staged program is read before and after: showing a page must not record
// anything in it.
TEST_F(BriscaBookTest, ShowPrintsTheFragmentAndLeavesTheSettingsAlone) {
  const fs::path settings = test::StageDir() / "data/brisca.ini";
  const std::string before = ReadFile(settings);
  const Outcome run = Book({"show", m_book.string(), "1", "--size", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  // With --size 2 the title is wrapped in size +3 and the body in +2; without --size (the second
  // run, id "" for the contents page) they get +1 and +0, so the title is one step above the body.
  // Each link [n] becomes an anchor to "now::n".
  EXPECT_EQ(run.out,
            "<font size=+3>表ソ能ゾ従</font>\n\n<font size=+2>\n<br>"
            "　<a href=\"now::2\">2</a>　ゾーン<br>");
  EXPECT_EQ(Book({"--encoding=cp932", "show", m_book.string(), ""}).out,
            Sj("<font size=+1>目次ソ</font>\n\n<font size=+0>\n<br>　<a href=\"now::1\">1</a>"
               "　データ表<br>ゾーンの説明ー\n<br>"));
  EXPECT_EQ(ReadFile(settings), before);
}

// read prints the page without its heading marker, title line first; in UTF-8 the CRLFs become LF,
// in CP932 they stay and the last line gains one.
TEST_F(BriscaBookTest, ReadAndWriteRoundTrip) {
  Outcome run = Book({"read", m_book.string(), "1"});
  EXPECT_EQ(run.out, "表ソ能ゾ従\n  [2]ゾーン\n");
  EXPECT_EQ(Book({"--encoding", "cp932", "read", m_book.string(), "2"}).out,
            Sj("ゾーン\r\n本文ー\r\n"));

  run = Book({"write", m_book.string(), "1"}, "新しい表題ソ\n[2]ゾーンへ\n<b>データ</b>\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // Writing page 1 turns the input's LFs into CRLFs, puts a blank line before the rewritten
  // heading and gives the book's unterminated last line its CRLF; pages 0 and 2 keep their text.
  EXPECT_EQ(ReadFile(m_book), Sj("[#]目次ソ\r\n[1]データ表\r\nゾーンの説明ー\r\n\r\n"
                                 "[#1]新しい表題ソ\r\n[2]ゾーンへ\r\n<b>データ</b>\r\n"
                                 "[#2]ゾーン\r\n本文ー\r\n"));
  EXPECT_EQ(Book({"read", m_book.string(), "1"}).out, "新しい表題ソ\n[2]ゾーンへ\n<b>データ</b>\n");

  // A new page goes to the end; CP932 input is taken as it is.
  run = Book({"--encoding", "cp932", "write", m_book.string(), "3"}, Sj("三\r\n本文\r\n"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Book({"read", m_book.string(), "3"}).out, "三\n本文\n");
}

// Each bad input must end with status 2, one line on standard error, and the book byte for byte as
// it was.
TEST_F(BriscaBookTest, WriteRefusesInputThatWouldDamageTheBook) {
  const std::string before = ReadFile(m_book);
  struct Bad {
    std::string input;
    std::string message;
  };
  const Bad bad[] = {
      {"title\nbody\n[#9]sneaks in\n", "line 3 of the page holds \"[#\""},
      {"title 😀\n", "CP932 cannot hold"},
      {"", "no page text"},
      // 0x1A would end the book there; a NUL byte makes it binary data.
      {"title\nbody\x1A\n", "the byte 0x1A (at byte 10)"},
      {std::string("ti\0tle\n", 7), "the byte 0x00 (at byte 2)"},
      {"title\nbody\r\r\n", "line 2 of the page ends in a CR"},
      {"title\r", "line 1 of the page ends in a CR"},
  };
  for (const auto& b : bad) {
    const Outcome run = Book({"write", m_book.string(), "1"}, b.input);
    EXPECT_EQ(run.status, 2) << b.input;
    EXPECT_NE(run.err.find(b.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(ReadFile(m_book), before) << b.input;
  }
}

// step needs no book: it takes an id and a direction and prints the neighbour id. After "9" comes
// "00" and after "099" comes "100", so a carry out of the last digit adds a digit; below "0" is ""
// (the contents page), and ten or eleven digit ids step the same way.
TEST_F(BriscaBookTest, StepFollowsPageOrder) {
  const std::vector<std::vector<std::string>> steps = {
      {"9", "up", "00\n"},
      {"0", "down", "\n"},
      {"099", "up", "100\n"},
      {"9999999999", "up", "00000000000\n"},
      {"4294967296", "down", "4294967295\n"},
  };
  for (const auto& s : steps) {
    const Outcome run = Book({"step", s[0], s[1]});
    EXPECT_EQ(run.status, 0) << s[0];
    EXPECT_EQ(run.out, s[2]) << s[0] << " " << s[1];
  }
}

// check exits 1 with one line per finding and 0 with an empty output; each finding names the line
// of the book it concerns.
TEST_F(BriscaBookTest, CheckReportsWhatAReaderWouldTripOver) {
  Outcome run = Book({"check", Fixture("check.txt").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "line 7: link [7] names a page the book does not have\n"
            "line 11: heading [#1] is never shown (page [#1] starts at line 5)\n"
            "line 12: page [#4] is not reached by any link from the contents page\n");
  // The shipped book leaves exactly one link open on purpose.
  run = Book({"check", BRISCA_DEFAULT_BOOK});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "line 47: link [99] names a page the book does not have\n");

  // "[]back" is a link to the contents page, which exists, so this book has nothing to report.
  m_dir.WriteFile(m_book, "[#]c\r\n[1]a\r\n[#1]a\r\n[]back\r\n");
  run = Book({"check", m_book.string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  // A book without "[#]" is reported on a line of its own with no line number, before the findings
  // that follow from it.
  m_dir.WriteFile(m_book, "[#1]a\r\n");
  EXPECT_EQ(Book({"check", m_book.string()}).out,
            "the book has no contents page [#]\n"
            "line 1: page [#1] is not reached by any link from the contents page\n");
}

// Each hit prints id, title and the first body line holding a word, with the link marker stripped
// ("  [2]ゾーン" shows as "ゾーン").
TEST_F(BriscaBookTest, SearchPrintsEveryPageHoldingTheWordsInBookOrder) {
  Outcome run = Book({"search", m_book.string(), "ゾーン"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The contents page's identifier is the empty text; a page whose words
  // stand only in its title shows the start of its body.
  EXPECT_EQ(run.out, "\t目次ソ\tゾーンの説明ー\n1\t表ソ能ゾ従\tゾーン\n2\tゾーン\t本文ー\n");

  // CP932 words, half-width katakana among them; CP932 output.
  run = Book({"--encoding", "cp932", "search", m_book.string(), Sj("ｿﾞｰﾝ"), Sj("ﾃﾞｰﾀ")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Sj("\t目次ソ\tデータ表\n"));

  // "\\" is the second byte of ソ and 表 only: nothing is found.
  run = Book({"search", m_book.string(), "\\"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // The full-width space splits the argument into two words; the second is nowhere in the book, so
  // no page holds both and the status is 1.
  EXPECT_EQ(Book({"search", m_book.string(), "ゾーン　東京"}).status, 1);
}

// Words that cannot be looked for are refused with status 2 and nothing on standard output; a line
// of spaces alone counts as no words.
TEST_F(BriscaBookTest, SearchRefusesWordsItCannotLookFor) {
  struct Bad {
    std::vector<std::string> args;
    std::string message;
  };
  const Bad bad[] = {
      {{"search", m_book.string()}, "usage: brisca-book search BOOK WORD..."},
      {{"search", m_book.string(), "港😀"}, "word \"港😀\" holds characters CP932 cannot hold"},
      {{"search", m_book.string(), "　 "}, "no words to search for"},
      {{"search", (m_dir.path() / "none.txt").string(), "港"}, "none.txt: no such file"},
  };
  for (const auto& b : bad) {
    const Outcome run = Book(b.args);
    EXPECT_EQ(run.status, 2) << b.message;
    EXPECT_NE(run.err.find(b.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// set keeps keys in the order written, under one "[book]" section, in CP932 with CRLF; get matches
// the section name in any case, and the last argument of get and getint is what they print when
// the key is missing.
TEST_F(BriscaBookTest, SettingsFilesReadAndWriteAsTheViewerDoes) {
  const fs::path ini = m_dir.path() / "s.ini";
  EXPECT_EQ(Book({"ini", "set", ini.string(), "book", "1", "ミルテ"}).status, 0);
  EXPECT_EQ(Book({"ini", "set", ini.string(), "book", "0", "1"}).status, 0);
  EXPECT_EQ(ReadFile(ini), Sj("[book]\r\n1=ミルテ\r\n0=1\r\n"));
  EXPECT_EQ(Book({"ini", "get", ini.string(), "BOOK", "1"}).out, "ミルテ\n");
  EXPECT_EQ(Book({"ini", "get", ini.string(), "book", "9", "なし"}).out, "なし\n");
  EXPECT_EQ(Book({"ini", "getint", ini.string(), "book", "0"}).out, "1\n");
  EXPECT_EQ(Book({"ini", "getint", ini.string(), "system", "size", "-1"}).out, "-1\n");
  EXPECT_EQ(Book({"--encoding", "cp932", "ini", "get", ini.string(), "book", "1"}).out,
            Sj("ミルテ\n"));
}

// Bad arguments and unreadable books give status 2 while failures of the ini commands give 1;
// either way standard output stays empty and the error is one line.
TEST_F(BriscaBookTest, BadInputGivesOneLineAndAnExitStatus) {
  const fs::path binary = m_dir.path() / "image.txt";
  m_dir.WriteFile(binary, std::string("GIF89a\0\0\x01\x02", 10));
  struct Bad {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Bad bad[] = {
      // A book that is no book is bad input, never mistaken for findings of check.
      {{"read", (m_dir.path() / "none.txt").string(), "1"}, 2, "none.txt: no such file"},
      {{"show", m_dir.path().string(), "1"}, 2, "is a folder"},
      {{"pages", binary.string()}, 2, "holds binary data"},
      {{"check", binary.string()}, 2, "holds binary data"},
      {{"read", m_book.string(), "12345678901"}, 2, "longer than 10 bytes"},
      {{"read", m_book.string(), "表表表表表表"}, 2, "longer than 10 bytes"},
      {{"write", m_book.string(), "1]"}, 2, "cannot stand in a heading"},
      {{"write", m_book.string(), "1\x1A"}, 2, "cannot stand in a heading"},
      {{"show", m_book.string(), "1", "--size", "big"}, 2, "--size"},
      {{"step", "1", "sideways"}, 2, "\"up\" or \"down\""},
      {{"frobnicate"}, 2, "unknown command"},
      {{}, 2, "no command"},
      {{"--colour"}, 2, "unknown option"},
      {{"read", m_book.string()}, 2, "usage: brisca-book read BOOK ID"},
      {{"ini", "get", m_dir.path().string(), "a", "b"}, 1, "is a folder"},
      {{"ini", "set", (m_dir.path() / "no/such/s.ini").string(), "a", "b", "c"},
       1,
       "could not be written"},
  };
  for (const auto& b : bad) {
    const Outcome run = Book(b.args);
    const std::string what = b.args.empty() ? "(none)" : b.args[0];
    EXPECT_EQ(run.status, b.status) << what << ": " << run.err;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_NE(run.err.find(b.message), std::string::npos) << what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << ": " << run.err;
  }
}

// A FIFO would block a reader until a writer appears and /dev/zero never ends; both must be
// refused before reading. The long book's third line is 16 MiB (16 << 20 = 16777216 bytes) of "x"
// with no line end.
TEST_F(BriscaBookTest, HostileFilesGetAMessageNeverAHangOrACrash) {
  const fs::path fifo = m_dir.path() / "fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path longLine = m_dir.path() / "long.txt";
  std::string bytes = "[#]A\r\n[1]B\r\n";
  bytes.append(std::size_t{16} << 20, 'x');
  m_dir.WriteFile(longLine, bytes);
  struct Bad {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Bad bad[] = {
      {{"pages", fifo.string()}, 2, "is not a regular file"},
      {{"read", fifo.string(), "1"}, 2, "is not a regular file"},
      {{"write", fifo.string(), "1"}, 2, "is not a regular file"},
      {{"ini", "get", fifo.string(), "a", "b"}, 1, "is not a regular file"},
      {{"ini", "get", "/dev/zero", "a", "b"}, 1, "is not a regular file"},
      {{"ini", "set", "/dev/zero", "a", "b", "c"}, 1, "is not a regular file"},
      {{"pages", longLine.string()}, 2, "line 3 is longer than 16 MiB"},
      {{"check", longLine.string()}, 2, "line 3 is longer than 16 MiB"},
      {{"write", longLine.string(), "1"}, 2, "line 3 is longer than 16 MiB"},
  };
  for (const auto& b : bad) {
    // Standard input holds a page text, so write can fail only on the book itself.
    const Outcome run = Book(b.args, "T\n");
    EXPECT_EQ(run.status, b.status) << b.args[0] << ": " << run.err;
    EXPECT_NE(run.err.find(b.message), std::string::npos) << b.args[0] << ": " << run.err;
  }
  // A refused write leaves the 16 MiB book untouched.
  EXPECT_EQ(ReadFile(longLine), bytes);
}

TEST_F(BriscaBookTest, LastLineOfTheBuffersSizeIsReadWhole) {
  // The shipped book with 256 KiB of "a" after its last line break: the last
  // line fills the reader's buffer exactly.
  std::string bytes = ReadFile(test::SourceDir() / "res/data/ミルテ.txt");
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(bytes.back(), '\n');
  // 256 << 10 = 262144 bytes of "a" follow the last line break, so the final line has no CRLF of
  // its own.
  bytes.append(std::size_t{256} << 10, 'a');
  m_dir.WriteFile(m_book, bytes);
  // At most 1, not 0: the shipped book's check already reports its one open link.
  EXPECT_LE(Book({"check", m_book.string()}).status, 1);
  EXPECT_EQ(Book({"pages", m_book.string()}).status, 0);
  ASSERT_EQ(Book({"write", m_book.string(), "999"}, "T\nbody\n").status, 0);
  const std::string after = ReadFile(m_book);
  // The appended page follows the long line whole: the line gets its CRLF, then a blank line, then
  // the new heading.
  EXPECT_NE(after.find(std::string(std::size_t{256} << 10, 'a') + "\r\n\r\n[#999]T\r\nbody\r\n"),
            std::string::npos);
  EXPECT_EQ(Book({"read", m_book.string(), "999"}).out, "T\nbody\n");
}

// --help lists every command on standard output and exits 0.
TEST_F(BriscaBookTest, HelpNamesEveryCommand) {
  const Outcome run = Book({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* command :
       {"pages", "show", "read", "write", "step", "check", "ini get", "export"}) {
    EXPECT_NE(run.out.find(command), std::string::npos) << command;
  }
  // Asked for among a command's words, help runs no command: the book stays.
  const std::string before = ReadFile(m_book);
  // "-h" among a write's words prints the same help and writes nothing.
  const Outcome amongWords = Book({"write", m_book.string(), "7", "-h"}, "T\nbody\n");
  EXPECT_EQ(amongWords.status, 0);
  EXPECT_EQ(amongWords.out, run.out);
  EXPECT_EQ(ReadFile(m_book), before);
  // An option refused before it is reported; the help is not shown.
  const Outcome refused = Book({"show", "--size", "x", "-h"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
}

// Export writes the pages as HTML files; a link to a page the book lacks is warned about on
// standard error, named by the book's file stem, yet the run still exits 0.
TEST_F(BriscaBookTest, ExportWritesTheSiteAndListsMissingLinks) {
  m_dir.WriteFile(m_book, Sj("[#]目次\r\n[1]一\r\n[9]ない\r\n[#1]一\r\n"));
  const fs::path site = m_dir.path() / "site";
  const Outcome run = Book({"export", m_book.string(), site.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("exported 2 pages of 1 book to " + site.string()), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("1 link names a page not in the site"), std::string::npos) << run.out;
  EXPECT_EQ(run.err,
            "brisca-book: 本: page \"\" links to page \"9\", which the book does not have; "
            "shown as text\n");
  EXPECT_TRUE(fs::is_regular_file(site / "p-1.html"));
}

TEST_F(BriscaBookTest, ThePdfIsWrittenByTheProgramBesideAndItsAbsenceIsNamed) {
  // Skipped when the PDF program is not staged beside brisca-book.
  if (!fs::exists(test::StageDir() / "brisca-book-pdf")) GTEST_SKIP() << "built without Qt Gui";
  m_dir.WriteFile(m_book, Sj("[#]目次\r\n[1]一\r\n[#1]一\r\n本文\r\n"));
  const fs::path pdf = m_dir.path() / "本.pdf";
  const Outcome run = Book({"export", "--pdf", m_book.string(), pdf.string(), "--paper", "A5"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The A5 export prints the page and sheet counts, and the file starts with the PDF header.
  EXPECT_EQ(run.out, "exported 2 pages on 2 sheets to " + pdf.string() + "\n");
  EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");

  // brisca-book copied away from its PDF program still runs every other
  // command and says what the PDF export lacks.
  const fs::path lone = m_dir.path() / "lone";
  fs::create_directory(lone);
  fs::copy_file(test::StageDir() / "brisca-book", lone / "brisca-book");
  // The copied program still lists pages; only the PDF export fails, with status 1, naming the
  // path where it looked for its helper.
  EXPECT_EQ(BriscaBook(m_dir, {"pages", m_book.string()}, {}, lone / "brisca-book").status, 0);
  const Outcome missing =
      BriscaBook(m_dir, {"export", "--pdf", m_book.string(), "x.pdf"}, {}, lone / "brisca-book");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find((lone / "brisca-book-pdf").string()), std::string::npos)
      << missing.err;
}

// The cases run in order against one folder that holds a file of the user's own; only the last,
// with --force, succeeds.
TEST_F(BriscaBookTest, ExportExitStatuses) {
  const fs::path site = m_dir.path() / "site";
  fs::create_directories(site);
  m_dir.WriteFile(site / "keep.txt", "mine");
  struct ExitCase {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string book = m_book.string();
  const ExitCase cases[] = {
      {{"export"}, 2, "export takes a book and a folder"},
      {{"export", book}, 2, "export takes a book and a folder"},
      {{"export", "--bogus", book, site.string()}, 2, "unknown option \"--bogus\""},
      {{"export", "--paper", "A4", book, site.string()}, 2, "--paper belongs to --pdf"},
      {{"export", "--pdf", "--all", book, "x.pdf"}, 2, "does not go with --all"},
      {{"export", "--pdf", book, "x.pdf", "--paper", "A0"}, 2, "unknown paper \"A0\""},
      {{"export", (m_dir.path() / "gone.txt").string(), site.string()},
       2,
       "gone.txt: cannot be read"},
      {{"export", book, site.string()},
       2,
       site.string() + ": the folder holds files; give --force"},
      {{"export", "--all", m_dir.path().string(), site.string()}, 2, "no settings file"},
      {{"export", book, site.string(), "--force"}, 0, ""},
  };
  for (const auto& c : cases) {
    const Outcome run = Book(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back() << "\n" << run.err;
    // For the successful case the message is empty, and find("") returns 0, so the check holds
    // whatever standard error says.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Even --force leaves a file it did not write in place beside the exported site.
  EXPECT_EQ(ReadFile(site / "keep.txt"), "mine");
  EXPECT_TRUE(fs::is_regular_file(site / "index.html"));
}

}  // namespace
}  // namespace brisca
