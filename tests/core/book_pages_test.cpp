// Every page in one pass must be, byte for byte, what looking the page up
// alone gives, however the book's headings repeat, nest or follow each other.

#include "core/book_pages.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "core/render.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca::core {
namespace {

using test::Sj;

struct BookCase {
  std::string_view name;
  std::string_view book;
};

// Each book aims at one way headings meet. "[#1][#2]Both" gives two ids for one page, "[#a[#b]t"
// nests a marker inside an id, and the 0x1A in "end mark" hides the "[#2]" that follows it.
constexpr BookCase kBooks[] = {
    {"plain", "[#]Contents\n[1]One\n[#1]One\nbody\n  indented\n"},
    {"restart after body", "[#1]A\nbody\n[#1]B\nbody2\n[#2]two\n"},
    {"heading right after heading", "[#1]A\n[#1]B\nbody\n[#3]c\n"},
    {"same id further down", "[#1]A\nx\n[#2]B\ny\n[#1]C\nz\n"},
    {"two ids on one line", "[#1][#2]Both\nbody\n[#2]again\nmore\n[#1]x\n"},
    {"ids inside ids", "[#a[#b]t\nbody\n[#b]u\n"},
    {"marker without id", "[#1]A\nbody\n[# no close\nafter\n"},
    {"empty lines and CR LF", "pre\r\n[#]C\r\n\r\n\r\n[#0]zero\r\n"},
    {"end mark", "[#1]A\nbody\x1a[#2]hidden\n"},
    {"trail bytes", "[#1]データ\n  [2]表ソ\nゾーン]\n[#2]ポ\n"},
    {"last line without end", "[#]\n[#9]nine"},
    {"restart then another page", "[#1]A\nb\n[#1][#5]B\nc\n[#5]d\n"},
};

// Scans each book once and checks every reported page against RenderPage for that id on its own.
TEST(ScanAllPages, GivesWhatEachPageLookedUpAloneGives) {
  test::TempDir dir;
  for (const auto& c : kBooks) {
    const std::string bytes = Sj(c.book);
    const auto book = dir.path() / "book.txt";
    dir.WriteFile(book, bytes);

    std::map<std::string, std::string> pages;
    PageHtmlBuilder builder(0);
    AllPagesSink sink;
    sink.onHeading = [&](std::string_view title) { builder.Heading(title); };
    sink.onBodyLine = [&](std::string_view line, bool first) { builder.BodyLine(line, first); };
    // Ids that share a heading arrive in one call and all get the same HTML. An id reported a
    // second time makes the emplace fail.
    sink.onPagesDone = [&](const std::vector<std::string>& ids) {
      const std::string html = builder.Finish();
      for (const auto& id : ids) {
        EXPECT_TRUE(pages.emplace(id, html).second) << c.name << ": reported twice: " << id;
      }
    };
    std::istringstream in(bytes);
    ASSERT_TRUE(ScanAllPages(in, sink)) << c.name;

    // A fresh stream, so the listing starts at the book's first byte.
    std::istringstream listIn(bytes);
    std::vector<std::string> ids;
    ASSERT_TRUE(ListPageIds(listIn, ids));
    // Equal counts mean the scan reports no id that ListPageIds leaves out.
    EXPECT_EQ(ids.size(), pages.size()) << c.name;
    for (const auto& id : ids) {
      ASSERT_TRUE(pages.count(id)) << c.name << ": " << id;
      // The 0 passed here matches the 0 the builder was made with, so both sides render alike.
      EXPECT_EQ(pages[id], RenderPage(id, book, 0)) << c.name << ": page " << id;
    }
  }
}

TEST(ListPageIds, KeepsBookOrderAndNamesEachPageOnce) {
  std::istringstream in(Sj("x\n[#]C\n[#10]a\n[#2][#10]b\n[#007]c\n[#7]d\n"));
  std::vector<std::string> ids;
  ASSERT_TRUE(ListPageIds(in, ids));
  // Ids stay text. "007" and "7" are different pages, "10" is listed once although two headings
  // carry it, "[#]" gives the empty id, and the "x" line before any heading gives none.
  EXPECT_EQ(ids, (std::vector<std::string>{"", "10", "2", "007", "7"}));
}

}  // namespace
}  // namespace brisca::core
