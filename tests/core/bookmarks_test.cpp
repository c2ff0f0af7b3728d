/*
 * Tests the bookmark store kept in the settings file's [bookmark] section, and the list page built
 * from it. In that section key 0 holds the count and keys 1 upward hold "book,page" entries. Each
 * test makes a TempDir first, so the settings and page files it checks are fresh. ToggleBookmark
 * adds or removes an entry and reports which, or why nothing changed. ReadBookmarks rereads the
 * file and skips entries it cannot use, and the next change rewrites the section from what was
 * read.
 */
#include "core/bookmarks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/history.h"
#include "core/settings.h"
#include "platform/profile_file.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca::core {
namespace {

using test::ReadFile;
using test::Sj;
using test::TempDir;

TEST(Bookmarks, ToggleAddsAndRemovesAndSurvivesAReread) {
  TempDir dir;
  const Bookmark guide3{"Guide", "3"};
  const Bookmark contents{Sj("港町"), ""};
  EXPECT_FALSE(IsBookmarked(guide3));
  EXPECT_EQ(ToggleBookmark(guide3), BookmarkChange::Added);
  EXPECT_EQ(ToggleBookmark(contents), BookmarkChange::Added);
  EXPECT_TRUE(IsBookmarked(guide3));
  // Entries come back in the order they were added.
  EXPECT_EQ(ReadBookmarks(), (std::vector<Bookmark>{guide3, contents}));
  // The section as the settings file holds it: a count and history entries.
  const auto ini = SettingsPath();
  // Key 0 is the count, two after two adds.
  EXPECT_EQ(ReadIniString(ini, "bookmark", "0"), "2");
  EXPECT_EQ(ReadIniString(ini, "bookmark", "1"), "Guide,3");
  // An empty page id still leaves its comma, so the entry ends in ",".
  EXPECT_EQ(ReadIniString(ini, "bookmark", "2"), Sj("港町,"));

  // Toggling an existing bookmark removes it. The later entries move down, and the last key is
  // deleted rather than left blank, which is why the default comes back for key 2.
  EXPECT_EQ(ToggleBookmark(guide3), BookmarkChange::Removed);
  EXPECT_EQ(ReadBookmarks(), (std::vector<Bookmark>{contents}));
  EXPECT_EQ(ReadIniString(ini, "bookmark", "0"), "1");
  EXPECT_EQ(ReadIniString(ini, "bookmark", "1"), Sj("港町,"));
  EXPECT_EQ(ReadIniString(ini, "bookmark", "2", "gone"), "gone");
  EXPECT_TRUE(RemoveBookmark(contents));
  // Removing an entry that is already gone still returns true.
  EXPECT_TRUE(RemoveBookmark(contents));
  EXPECT_TRUE(ReadBookmarks().empty());
}

TEST(Bookmarks, JunkInTheSectionIsIgnoredAndDroppedAtTheNextChange) {
  TempDir dir;
  // The count says 7, but only usable keys survive. Dropped are: a line with no comma, an empty
  // book, a duplicate of Guide,3, an 11-digit page, key 8 beyond the count, and the non-numeric
  // key x.
  dir.WriteFile(
      SettingsPath(),
      "[bookmark]\r\n0=7\r\n1=Guide,3\r\n2=no comma\r\n3=,5\r\n4=Guide,3\r\n"
      "5=Guide,12345678901\r\n6=Guide,\r\n8=Late,1\r\nx=Guide,9\r\n[system]\r\nsize=0\r\n");
  EXPECT_EQ(ReadBookmarks(), (std::vector<Bookmark>{{"Guide", "3"}, {"Guide", ""}}));
  EXPECT_EQ(ToggleBookmark({"Guide", "4"}), BookmarkChange::Added);
  // The change writes the section anew at the end of the file: the two kept entries plus the new
  // one, with count 3.
  EXPECT_EQ(ReadFile(SettingsPath()),
            "[system]\r\nsize=0\r\n[bookmark]\r\n0=3\r\n1=Guide,3\r\n2=Guide,\r\n3=Guide,4\r\n");
}

TEST(Bookmarks, ADamagedCountReadsNoMoreThanTheLimit) {
  // A negative, non-numeric, out-of-range or empty count reads as no entries, even though key 1 is
  // valid.
  for (const std::string_view count : {"-1", "abc", "4294967295", ""}) {
    TempDir dir;
    dir.WriteFile(SettingsPath(), "[bookmark]\r\n0=" + std::string(count) + "\r\n1=Guide,3\r\n");
    EXPECT_TRUE(ReadBookmarks().empty()) << count;
  }
  TempDir dir;
  // A count of 1000 is capped at 100, so key 1 is read and key 101 never is.
  dir.WriteFile(SettingsPath(), "[bookmark]\r\n0=1000\r\n1=Guide,3\r\n101=Guide,4\r\n");
  EXPECT_EQ(ReadBookmarks(), (std::vector<Bookmark>{{"Guide", "3"}}));
}

TEST(Bookmarks, AtMostAHundredAndOnlyWhatAnEntryCanHold) {
  TempDir dir;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(ToggleBookmark({"Guide", std::to_string(i)}), BookmarkChange::Added);
  }
  // The 101st add is refused as Full and the list stays at 100. Removing one entry makes room
  // again.
  EXPECT_EQ(ToggleBookmark({"Guide", "100"}), BookmarkChange::Full);
  EXPECT_EQ(ReadBookmarks().size(), 100u);
  EXPECT_EQ(ToggleBookmark({"Guide", "0"}), BookmarkChange::Removed);
  EXPECT_EQ(ToggleBookmark({"Guide", "100"}), BookmarkChange::Added);
  // Each is refused: an empty book, a comma in the book, an 11-digit page, a line break in the
  // book, and a 270-byte book name.
  for (const Bookmark& bad : {Bookmark{"", "1"}, Bookmark{"a,b", "1"}, Bookmark{"G", "12345678901"},
                              Bookmark{"G\r\nx", "1"}, Bookmark{std::string(270, 'g'), "1"}}) {
    EXPECT_EQ(ToggleBookmark(bad), BookmarkChange::Refused) << bad.bookName;
  }
}

TEST(Bookmarks, AnUnwritableSettingsFileChangesNothing) {
  TempDir dir;
  EXPECT_EQ(ToggleBookmark({"Guide", "1"}), BookmarkChange::Added);
  std::filesystem::remove(SettingsPath());
  // A folder in place of the settings file makes the write fail, so the toggle reports
  // WriteFailed.
  std::filesystem::create_directory(SettingsPath());
  EXPECT_EQ(ToggleBookmark({"Guide", "2"}), BookmarkChange::WriteFailed);
}

TEST(Bookmarks, UnmarkAddressNamesTheEntry) {
  // The text after "unmark::" splits at its comma into book and page. Without a comma, or with
  // another prefix, there is no bookmark.
  EXPECT_EQ(ParseUnmarkAddress(Sj("unmark::港町,12")), (Bookmark{Sj("港町"), "12"}));
  EXPECT_EQ(ParseUnmarkAddress("unmark::Guide,"), (Bookmark{"Guide", ""}));
  EXPECT_FALSE(ParseUnmarkAddress("unmark::Guide"));
  EXPECT_FALSE(ParseUnmarkAddress("now::Guide,1"));
}

TEST(Bookmarks, ListPageShowsNewestFirstAndGreysBooksThatAreGone) {
  TempDir dir;
  std::filesystem::copy_file(test::FixtureFile("core", "search/guide.txt"),
                             dir.dataDir() / "guide.txt");
  const auto ini = SettingsPath();
  // Registers only "guide" as a book, so "old" counts as missing.
  WriteIniString(ini, "book", "0", "1");
  WriteIniString(ini, "book", "1", "guide");
  ToggleBookmark({"guide", "2"});
  ToggleBookmark({"old", "5"});
  ToggleBookmark({"guide", ""});
  ToggleBookmark({"guide", "9"});
  // Writing the list page also records kBookmarkListPage as the history page key.
  ASSERT_TRUE(WriteBookmarkListPage());
  EXPECT_EQ(ReadIniString(ini, "history", "page"), kBookmarkListPage);
  // Newest first: guide 9, guide contents, old 5, guide 2. Titles come from the fixture book. The
  // unregistered book is grey and has no link, but it keeps its unmark link.
  EXPECT_EQ(ReadFile(PageFilePath()),
            Sj("<html><head><title></title></head>\r\n<body bgcolor=\"#fffffa\" text=\"#000000\" "
               "link=\"#0000cc\" vlink=\"#0000cc\" alink=\"#0000cc\">\r\n"
               "<font size=+1>\r\n"
               "しおり一覧\r\n"
               "</font><p>\r\n"
               "<font size=+0>\r\n"
               "　<a href=\"guide.txt::9\">9</a>　guide　　<a "
               "href=\"unmark::guide,9\">外す</a><br><br>\r\n"
               "　<a href=\"guide.txt::\">目次</a>　guide　港町ガイド　"
               "<a href=\"unmark::guide,\">外す</a><br><br>\r\n"
               "　<font color=gray>5　old（ブックがありません）</font>　"
               "<a href=\"unmark::old,5\">外す</a><br><br>\r\n"
               "　<a href=\"guide.txt::2\">2</a>　guide　フェリー &amp; バス　"
               "<a href=\"unmark::guide,2\">外す</a><br><br>\r\n"
               "</font>\r\n</body>\r\n</html>"));
}

TEST(Bookmarks, EmptyListSaysSo) {
  // With no bookmarks the page says so. Text size 3 raises the heading from +1 to +4 and the body
  // from +0 to +3.
  EXPECT_EQ(BookmarkListPageHtml({}, 3),
            Sj("<html><head><title></title></head>\r\n<body bgcolor=\"#fffffa\" text=\"#000000\" "
               "link=\"#0000cc\" vlink=\"#0000cc\" alink=\"#0000cc\">\r\n"
               "<font size=+4>\r\nしおり一覧\r\n</font><p>\r\n<font size=+3>\r\n"
               "しおりはありません。<br>\r\n</font>\r\n</body>\r\n</html>"));
}

TEST(Bookmarks, TheListsHistoryEntryIsTheBookListToOlderViewers) {
  // The entry parses as both the book list and the bookmark list, so a viewer that only checks
  // bookList still shows a list.
  const HistoryTarget target = ParseHistoryEntry(kBookmarkListEntry);
  EXPECT_TRUE(target.bookList);
  EXPECT_TRUE(target.bookmarks);
  EXPECT_FALSE(target.search);
  EXPECT_FALSE(ParseHistoryEntry("").bookmarks);
}

}  // namespace
}  // namespace brisca::core
