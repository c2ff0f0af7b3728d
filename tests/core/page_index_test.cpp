// A page found through the index must be, byte for byte, the page a scan from
// the start of the book finds, whatever order pages are asked for in and
// however the book changes between the asks.

#include "core/page_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "core/render.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca::core {
namespace {

using test::Sj;

// Identifiers the generated books draw from, so that headings repeat; some
// hold a second byte 0x5D ("]") or 0x5B, one is the contents page.
std::vector<std::string> IdPool() {
  return {"", "1", "2", "3", "10", "12", "a", "a[#b", "b", Sj("ゾ"), Sj("ソ"), Sj("表ー")};
}

// A book of random lines: headings of one to three identifiers (some as the
// line right after another heading, some far down again), body and link
// lines, "[#" inside text and bytes that only look like markers.
std::string RandomBook(std::mt19937& random) {
  const std::vector<std::string> ids = IdPool();
  const std::vector<std::string> bodies = {"body",    "  indented",     Sj("データ]ソ"),
                                           "[3]link", Sj("[ゾ]リンク"), "text [# no",
                                           "",        "x[#1]y",         Sj("ー[#2]")};
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<std::size_t> pickId(0, ids.size() - 1);
  std::uniform_int_distribution<std::size_t> pickBody(0, bodies.size() - 1);
  std::uniform_int_distribution<int> count(1, 3);
  std::string book;
  const int lines = std::uniform_int_distribution<int>(0, 60)(random);
  for (int i = 0; i < lines; ++i) {
    if (kind(random) < 3) {
      const int n = count(random);
      for (int k = 0; k < n; ++k) book += "[#" + ids[pickId(random)] + "]";
      book += "title";
    } else {
      book += bodies[pickBody(random)];
    }
    book += kind(random) == 0 ? "\n" : "\r\n";
  }
  if (kind(random) == 0) book += "[#12]tail without end";
  if (kind(random) == 0) book.insert(book.size() / 2, "\x1a");
  return book;
}

// Asks for every identifier of the pool and some the index must leave to the
// full scan, in a random order, comparing with a scan from the start.
void ExpectSameAsFullScan(const std::filesystem::path& file, PageIndex& index, std::mt19937& random,
                          const std::string& context) {
  std::vector<std::string> asked = IdPool();
  asked.insert(asked.end(), {"99", "a]", "\x83", "1]x"});
  std::shuffle(asked.begin(), asked.end(), random);
  for (const auto& id : asked) {
    ASSERT_EQ(RenderPage(id, file, 0, &index), RenderPage(id, file, 0))
        << context << " page [" << id << "]";
  }
}

TEST(PageIndex, GivesWhatTheFullScanGivesOnGeneratedBooks) {
  test::TempDir dir;
  const auto file = dir.path() / "book.txt";
  std::mt19937 random(20261213);
  for (int round = 0; round < 300; ++round) {
    const std::string book = RandomBook(random);
    dir.WriteFile(file, book);
    PageIndex index;
    ExpectSameAsFullScan(file, index, random, "book " + std::to_string(round));
    // Asked again, now from a filled index.
    ExpectSameAsFullScan(file, index, random, "again " + std::to_string(round));
  }
}

TEST(PageIndex, NoticesABookChangedBehindItsBack) {
  test::TempDir dir;
  const auto file = dir.path() / "book.txt";
  std::mt19937 random(7);
  PageIndex index;
  std::string book = RandomBook(random);
  dir.WriteFile(file, book);
  for (int round = 0; round < 100; ++round) {
    ExpectSameAsFullScan(file, index, random, "round " + std::to_string(round));
    std::string next = RandomBook(random);
    switch (round % 3) {
      case 0: {
        // Replaced by another file, as a save through a temporary file does.
        const auto temp = dir.path() / "book.tmp";
        dir.WriteFile(temp, next);
        std::filesystem::rename(temp, file);
        break;
      }
      case 1:
        // Rewritten in place, as another editor may.
        dir.WriteFile(file, next);
        break;
      default: {
        // The same size, rewritten in place; its times say it changed.
        next.resize(book.size(), '\n');
        for (char& c : next) {
          if (c == '\x1a') c = 'z';
        }
        dir.WriteFile(file, next);
        timespec times[2] = {{0, UTIME_OMIT}, {1000000000 + round, 123456789}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        break;
      }
    }
    book = next;
  }
}

TEST(PageIndex, AnotherBookOrAMissingOneStartsAfresh) {
  test::TempDir dir;
  const auto one = dir.path() / "one.txt";
  const auto two = dir.path() / "two.txt";
  dir.WriteFile(one, "[#1]first book\nbody one\n");
  dir.WriteFile(two, "[#]contents\n[#1]second book\nbody two\n");
  PageIndex index;
  EXPECT_EQ(RenderPage("1", one, 0, &index), RenderPage("1", one, 0));
  EXPECT_EQ(RenderPage("1", two, 0, &index), RenderPage("1", two, 0));
  std::ifstream in;
  EXPECT_EQ(index.Open("1", dir.path() / "gone.txt", in), PageIndex::Seek::OpenFailed);
  EXPECT_EQ(RenderPage("1", one, 0, &index), RenderPage("1", one, 0));
  std::ifstream again;
  EXPECT_EQ(index.Open("7", one, again), PageIndex::Seek::Absent);
}

}  // namespace
}  // namespace brisca::core
