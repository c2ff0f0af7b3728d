/*
 * Tests how book pages become HTML. RenderPage finds the page's "[#id]" heading in a book and
 * renders the lines up to the next heading as a fragment. PageToHtml does the same at the stored
 * text size and records the page id. WritePageFile wraps a fragment into the page file with CRLF
 * line ends, and WriteBookListPage lists the registered books. The text size adds to the base font
 * sizes +1 for headings and +0 for bodies.
 */
#include "core/render.h"

#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "platform/message_port.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca::core {
namespace {

using test::ReadFile;
using test::Sj;
using test::TempDir;

// Page 3 runs from "[#3]" to the end, and "[5]Timetable" is a link line.
constexpr std::string_view kAccessBook =
    "[#1]One\r\n[#3]Access\r\nTake the bus.\r\n[5]Timetable\r\n";

TEST(RenderPage, GivesTheExactFragmentOfAPage) {
  TempDir dir;
  const auto book = dir.path() / "guide.txt";
  dir.WriteFile(book, kAccessBook);
  // Each body line starts with "<br>". The link line becomes a now:: link to page 5, set between
  // full-width spaces.
  EXPECT_EQ(RenderPage("3", book, 0),
            Sj("<font size=+1>Access</font>\n\n<font size=+0>\n<br>Take the bus.\n<br>"
               "　<a href=\"now::5\">5</a>　Timetable<br>"));
  // Size 3 adds to both fonts: +1 becomes +4 and +0 becomes +3.
  EXPECT_EQ(RenderPage("3", book, 3),
            Sj("<font size=+4>Access</font>\n\n<font size=+3>\n<br>Take the bus.\n<br>"
               "　<a href=\"now::5\">5</a>　Timetable<br>"));
}

struct RenderCase {
  std::string_view name;
  std::string_view book;  // UTF-8, converted to CP932
  std::string_view id;
  std::string_view html;  // UTF-8, converted to CP932
};

// Cases: single-byte leading blanks go except on the line right after the heading, and full-width
// ones stay. Text before the link bracket is dropped. A double-byte character's second byte is
// never taken as a bracket. A missing page gives a fixed notice with an edit link.
const RenderCase kRenderCases[] = {
    {"leading blanks go except right after the heading",
     "[#1]T\r\n  first\r\n \tsecond\r\n　wide\r\n", "1",
     "<font size=+1>T</font>\n\n<font size=+0>\n<br>  first\n<br>second\n<br>　wide\n<br>"},
    {"text before the link is dropped", "[#1]T\r\nx\r\nSee [12]Hotels <b>near</b>\r\n", "1",
     "<font size=+1>T</font>\n\n<font size=+0>\n<br>x\n<br>"
     "　<a href=\"now::12\">12</a>　Hotels <b>near</b><br>"},
    {"heading as the last line", "[#1]Only a title", "1",
     "<font size=+1>Only a title</font>\n\n<font size=+0>\n<br>"},
    {"trail bytes are no brackets", "[#]目次ソ\r\nデータ\r\n[1]ゾーン表\r\n", "",
     "<font size=+1>目次ソ</font>\n\n<font size=+0>\n<br>データ\n<br>"
     "　<a href=\"now::1\">1</a>　ゾーン表<br>"},
    {"markup passes unescaped", "[#1]<b>B</b> & co\r\n<font color=red>R</font>\r\n", "1",
     "<font size=+1><b>B</b> & co</font>\n\n<font size=+0>\n<br><font color=red>R</font>\n<br>"},
    {"no such page", "[#1]T\r\n", "2",
     "\n<font size=+0>\n<br><p>データがありません<p><a href=\"#編集\">ここ</a>をクリックすると"
     "現在のページを編集することができます。\n<font>\n<br>"},
};

TEST(RenderPage, FollowsTheLineRules) {
  TempDir dir;
  const auto book = dir.path() / "b.txt";
  for (const auto& c : kRenderCases) {
    dir.WriteFile(book, Sj(c.book));
    EXPECT_EQ(RenderPage(c.id, book, 0), Sj(c.html)) << c.name;
  }
}

TEST(RenderPage, UnreadableBookGivesTheOpenErrorAndNothingElse) {
  TempDir dir;
  platform::RecordingUiPort ui;
  // A missing book gives an empty fragment and one message naming its path.
  EXPECT_EQ(RenderPage("1", dir.path() / "none.txt", 0), "");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, (dir.path() / "none.txt").string() + "が見つかりません。");
  // The browser's own resource pages are no books: no message at all.
  EXPECT_EQ(RenderPage("1", dir.path() / "shdoclc.dll", 0), "");
  EXPECT_EQ(ui.messages.size(), 1u);
}

TEST(PageToHtml, UsesTheTextSizeAndRecordsThePageEvenWhenTheBookIsMissing) {
  TempDir dir;
  platform::RecordingUiPort ui;
  const auto book = dir.dataDir() / "guide.txt";
  dir.WriteFile(book, kAccessBook);
  ASSERT_TRUE(WriteIniInt(SettingsPath(), kSectionSystem, kKeySize, 2));
  // Stored size 2 turns the heading font +1 into +3.
  EXPECT_EQ(PageToHtml("3", book).substr(0, 14), "<font size=+3>");
  EXPECT_EQ(ReadIniString(SettingsPath(), kSectionHistory, kKeyPage), "3");
  // The page id is recorded as given, "07" rather than 7, even when the book is missing.
  EXPECT_EQ(PageToHtml("07", dir.dataDir() / "none.txt"), "");
  EXPECT_EQ(ReadIniString(SettingsPath(), kSectionHistory, kKeyPage), "07");
}

TEST(WritePageFile, WrapsTheBodyWithCrLf) {
  TempDir dir;
  ASSERT_TRUE(WritePageFile("<font size=+1>T</font>\n\n<br>x"));
  // Each "\n" of the fragment becomes "\r\n" between the fixed head and tail.
  EXPECT_EQ(ReadFile(PageFilePath()),
            "<html><head><title></title></head>\r\n"
            "<body bgcolor=\"#fffffa\" text=\"#000000\" link=\"#0000cc\" vlink=\"#0000cc\" "
            "alink=\"#0000cc\">\r\n"
            "<font size=+1>T</font>\r\n\r\n<br>x\r\n</body>\r\n</html>");
  // With the data folder gone the page file cannot be written, so the call reports failure.
  std::filesystem::remove_all(dir.dataDir());
  EXPECT_FALSE(WritePageFile("x"));
}

TEST(WriteBookListPage, ListsTheRegisteredBooksNumberedFromZero) {
  TempDir dir;
  const std::string head =
      "<html><head><title></title></head>\r\n" + std::string(kBodyStart) + "\r\n";
  ASSERT_TRUE(WriteBookListPage());
  // With no books registered, only the heading is written, and the page key becomes "top".
  EXPECT_EQ(ReadFile(PageFilePath()),
            head + Sj("<font size=+1>\r\nブック一覧\r\n</font><p>\r\n<font size=+0>\r\n</font>\r\n"
                      "</body>\r\n</html>"));
  EXPECT_EQ(ReadIniString(SettingsPath(), kSectionHistory, kKeyPage), "top");

  const auto ini = SettingsPath();
  // Count 3 lists keys 1 to 3 numbered 0 to 2. The missing key 2 gives an empty name and a link to
  // ".txt::". Size 1 gives fonts +2 and +1, and the stored page 5 is replaced by "top".
  WriteIniInt(ini, kSectionBook, kKeyBookCount, 3);
  WriteIniString(ini, kSectionBook, "1", Sj("ミルテ"));
  WriteIniString(ini, kSectionBook, "3", "Guide");  // key 2 is missing: an empty name
  WriteIniInt(ini, kSectionSystem, kKeySize, 1);
  WriteIniString(ini, kSectionHistory, kKeyPage, "5");
  ASSERT_TRUE(WriteBookListPage());
  EXPECT_EQ(ReadFile(PageFilePath()),
            head + Sj("<font size=+2>\r\nブック一覧\r\n</font><p>\r\n<font size=+1>\r\n"
                      "　<a href=\"ミルテ.txt::\">0</a>　ミルテ<br><br>\r\n"
                      "　<a href=\".txt::\">1</a>　<br><br>\r\n"
                      "　<a href=\"Guide.txt::\">2</a>　Guide<br><br>\r\n"
                      "</font>\r\n</body>\r\n</html>"));
  EXPECT_EQ(ReadIniString(ini, kSectionHistory, kKeyPage), "top");

  // A damaged count lists nothing instead of running on for billions of lines,
  // and a huge one no more than the list can hold.
  WriteIniInt(ini, kSectionBook, kKeyBookCount, -1);
  ASSERT_TRUE(WriteBookListPage());
  EXPECT_EQ(ReadFile(PageFilePath()).find("txt::"), std::string::npos);
  // 999999 is capped at 100 books, numbered 0 to 99.
  WriteIniInt(ini, kSectionBook, kKeyBookCount, 999999);
  ASSERT_TRUE(WriteBookListPage());
  const std::string page = ReadFile(PageFilePath());
  EXPECT_NE(page.find(">99</a>"), std::string::npos);
  EXPECT_EQ(page.find(">100</a>"), std::string::npos);
}

}  // namespace
}  // namespace brisca::core
