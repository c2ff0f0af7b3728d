/*
 * Checks that search results are written as an HTML page of CP932 bytes, and that a search query
 * survives a trip through a history entry. The fixture copies one book into the data folder and
 * writes a settings file that lists three books, one of them with no file, at text size 1. The
 * page tests run RunSearch and then either WriteSearchResultsPage or SearchResultsPageHtml, and
 * compare every byte between kPageStart and kPageEnd. The history tests encode a query with
 * SearchHistoryEntry and read it back with ParseSearchHistoryEntry and ParseHistoryEntry.
 */
#include "core/search_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/history.h"
#include "core/settings.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca::core {
namespace {

using test::ReadFile;
using test::Sj;
using test::TempDir;

// Every expected page begins with these bytes, CRLF line ends included, so only the part in
// between differs from test to test.
constexpr std::string_view kPageStart =
    "<html><head><title></title></head>\r\n<body bgcolor=\"#fffffa\" text=\"#000000\" "
    "link=\"#0000cc\" vlink=\"#0000cc\" alink=\"#0000cc\">\r\n";
constexpr std::string_view kPageEnd = "</font>\r\n</body>\r\n</html>";

// A data folder holding the fixture book as "guide", listed after a book
// whose file is gone.
class SearchPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(test::FixtureFile("core", "search/guide.txt"),
                               m_dir.dataDir() / "guide.txt");
    const auto ini = SettingsPath();
    // Key "0" holds the book count, and keys "1" to "3" hold the names; "guide" is listed twice,
    // yet the all-books page shows it only once.
    WriteIniString(ini, "book", "0", "3");
    WriteIniString(ini, "book", "1", "guide");
    WriteIniString(ini, "book", "2", Sj("消えた本"));
    WriteIniString(ini, "book", "3", "guide");
    // With this stored size, the written page uses +2 for the heading and +1 for the body, one
    // step above the pages that the later tests build with size 0.
    WriteIniString(ini, "system", "size", "1");
  }
  TempDir m_dir;
};

TEST_F(SearchPageTest, AllBooksGivesOneLinePerPageGroupedByBook) {
  // Set to true and given no book name, the query runs over every listed book, and RunSearch gets
  // an empty path.
  const SearchQuery query{{Sj("フェリー")}, true, {}};
  // The half-width ﾌｪﾘｰ is found by the full-width word, and the count of 3 covers the pages of
  // every book; the book with no file still gets a heading and a line saying it could not be read.
  ASSERT_TRUE(WriteSearchResultsPage(RunSearch(query, {})));
  EXPECT_EQ(
      ReadFile(PageFilePath()),
      std::string(kPageStart) +
          Sj("<font size=+2>\r\n"
             "「フェリー」の検索結果：3ページ\r\n"
             "</font><p>\r\n"
             "<font size=+1>\r\n"
             "<b>guide</b><br>\r\n"
             "　<a href=\"guide.txt::\">目次</a>　港町ガイド　<b>フェリー</b><br>\r\n"
             "　<a href=\"guide.txt::1\">1</a>　灯台　岬の白い灯台は、<b>ﾌｪﾘｰ</b>からも見えます。"
             "<br>\r\n"
             "　<a href=\"guide.txt::2\">2</a>　フェリー &amp; バス　"
             "乗り場はソフトクリーム屋の前です。<br>\r\n"
             "<br>\r\n"
             "<b>消えた本</b><br>\r\n"
             "　このブックは読めませんでした。<br>\r\n"
             "<br>\r\n") +
          std::string(kPageEnd));
  // Writing the page also records it as the page on screen in the history section.
  EXPECT_EQ(ReadIniString(SettingsPath(), "history", "page"), kSearchResultsPage);
}

TEST_F(SearchPageTest, OneBookLinksToPagesOfTheBookOnScreen) {
  // Every word must be on the same page, and the heading joins them with a full-width space; the
  // links say "now::" rather than a file name because the book searched is the one on screen.
  const SearchQuery query{{Sj("１２時"), Sj("ソフト")}, false, "guide"};
  const std::string html =
      SearchResultsPageHtml(RunSearch(query, m_dir.dataDir() / "guide.txt"), 0);
  EXPECT_EQ(html, std::string(kPageStart) +
                      Sj("<font size=+1>\r\n"
                         "「１２時　ソフト」の検索結果：1ページ\r\n"
                         "</font><p>\r\n"
                         "<font size=+0>\r\n"
                         "<b>guide</b><br>\r\n"
                         "　<a href=\"now::2\">2</a>　フェリー &amp; バス　"
                         "乗り場は<b>ソフト</b>クリーム屋の前です。<br>\r\n"
                         "<br>\r\n") +
                      std::string(kPageEnd));
}

// The third argument caps the lines shown: 2 of 3 hits are listed, and the 1 left over is counted
// with a findall:: link.
TEST_F(SearchPageTest, ResultsPastTheShownLinesAreCountedWithALinkToAll) {
  SearchResults results;
  results.query = {{"x"}, false, "guide"};
  results.books.push_back({"guide", true, {}});
  // Each hit has an id, the title "t", the excerpt "x" and one mark over bytes 0 to 1, which puts
  // x in bold.
  for (const char* id : {"1", "2", "3"}) results.books[0].hits.push_back({id, "t", "x", {{0, 1}}});
  EXPECT_EQ(SearchResultsPageHtml(results, 0, 2),
            std::string(kPageStart) +
                Sj("<font size=+1>\r\n"
                   "「x」の検索結果：3ページ\r\n"
                   "</font><p>\r\n"
                   "<font size=+0>\r\n"
                   "<b>guide</b><br>\r\n"
                   "　<a href=\"now::1\">1</a>　t　<b>x</b><br>\r\n"
                   "　<a href=\"now::2\">2</a>　t　<b>x</b><br>\r\n"
                   "<br>\r\n"
                   "ほかに1ページあります。　<a href=\"findall::\">すべて表示</a><br>\r\n") +
                std::string(kPageEnd));
  // Exactly as many pages as shown need no such line.
  EXPECT_EQ(SearchResultsPageHtml(results, 0, 3), SearchResultsPageHtml(results, 0));
}

TEST_F(SearchPageTest, NothingFoundSaysSo) {
  // The angle brackets of the typed word are escaped in the heading, and with no hit no book
  // heading is written.
  const SearchQuery query{{Sj("<東京>")}, false, "guide"};
  EXPECT_EQ(SearchResultsPageHtml(RunSearch(query, m_dir.dataDir() / "guide.txt"), 0),
            std::string(kPageStart) +
                Sj("<font size=+1>\r\n"
                   "「&lt;東京&gt;」の検索結果：0ページ\r\n"
                   "</font><p>\r\n"
                   "<font size=+0>\r\n"
                   "見つかりませんでした。<br>\r\n") +
                std::string(kPageEnd));
}

struct EntryCase {
  SearchQuery query;
  std::string_view entry;
};

// An all-books query is encoded as "find:*:" followed by the words joined by spaces; in the second
// case ':', '*', ',' and '%' are percent-encoded in both the book name and the words, so a book
// named with '*' still decodes as a single book.
TEST(SearchHistoryEntry, RoundTripsWithoutAComma) {
  const EntryCase cases[] = {
      {{{Sj("灯台"), Sj("港")}, true, {}}, "find:*:灯台 港"},
      {{{"a,b", "50%", "x:y", "*"}, false, "my:book*,1"},
       "find:my%3Abook%2A%2C1:a%2Cb 50%25 x%3Ay %2A"},
  };
  for (const auto& c : cases) {
    const std::string entry = SearchHistoryEntry(c.query);
    EXPECT_EQ(entry, Sj(c.entry));
    EXPECT_EQ(entry.find(','), std::string::npos);
    EXPECT_EQ(ParseSearchHistoryEntry(entry), c.query) << c.entry;
    // Every viewer takes it for the book list; this one knows the search.
    const HistoryTarget target = ParseHistoryEntry(entry);
    EXPECT_TRUE(target.bookList);
    EXPECT_EQ(target.search, c.query);
  }
}

TEST(SearchHistoryEntry, KeepsWholeWordsWithinAHistorySlot) {
  // The three words do not all fit in one history slot: the 100-byte word is dropped whole rather
  // than cut, and the short word after it still fits.
  const SearchQuery query{{std::string(200, 'a'), std::string(100, 'b'), "c"}, true, {}};
  const auto back = ParseSearchHistoryEntry(SearchHistoryEntry(query));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->words, (std::vector<std::string>{std::string(200, 'a'), "c"}));
}

TEST(SearchHistoryEntry, OtherEntriesNameNoSearch) {
  // Each entry is refused: no "find:" prefix, missing parts, an empty word list, no colon after
  // the book, an invalid percent escape, or an empty book name.
  for (const std::string_view entry :
       {"", ",", "top", "find:", "find:*:", "find:*", "find:%zz:a", "find::a", "Guide,3"}) {
    EXPECT_FALSE(ParseSearchHistoryEntry(entry)) << entry;
    EXPECT_FALSE(ParseHistoryEntry(entry).search) << entry;
  }
}

}  // namespace
}  // namespace brisca::core
