// A book published as a website: files, pages, links, folders.

#include "publish/site_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/cp932.h"
#include "publish/site_names.h"
#include "publish_fixture.h"
#include "support/temp_dir.h"

namespace brisca::publish {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

class SiteExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_book = m_dir.path() / "港.txt";
    test::WriteCp932(m_book, test::kHarbourBook);
  }
  TempDir m_dir;
  fs::path m_book;
};

// Nine pages: the contents, 1, 2, 007, 7, CON, x/y, .. and 表; 007 and 7 stay separate files, while
// the ids a file system cannot take as they are come out escaped.
TEST_F(SiteExportTest, WritesEveryPageWithItsLinksAsTheSiteCarriesThem) {
  const fs::path site = m_dir.path() / "site";
  const ExportReport report = ExportBookSite(m_book, site);
  ASSERT_EQ(report.status, ExportStatus::Written) << report.error;
  EXPECT_EQ(report.pages, 9u);
  for (const char* file : {"index.html", "p-1.html", "p-2.html", "p-007.html", "p-7.html",
                           "p-_43_4f_4e.html", "p-x_2fy.html", "p-_2e_2e.html", "p-_95_5c.html",
                           "brisca.css", "brisca.js", "pages.js", "search.js"}) {
    EXPECT_TRUE(fs::is_regular_file(site / file)) << file;
  }
  const std::string contents = ReadFile(site / "index.html");
  EXPECT_TRUE(contents.starts_with("<!DOCTYPE html>\n<html lang=\"ja\">"));
  EXPECT_TRUE(Has(contents, "<meta charset=\"utf-8\">"));
  EXPECT_TRUE(
      Has(contents, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
  EXPECT_TRUE(Has(contents, "<title>港の案内　目次 - 港</title>"));
  EXPECT_TRUE(
      Has(contents, "<font size=+1>港の案内　目次</font>\n\n<font size=+0>\n<br>港町へようこそ。"));
  // Each contents line is a full-width space, the link, another full-width space and the title;
  // page 99 and the link to 山.txt become missing spans because neither exists in a one-book
  // export.
  EXPECT_TRUE(Has(contents, "　<a href=\"p-1.html\">1</a>　港と灯台<br>"));
  EXPECT_TRUE(Has(contents, "　<a href=\"p-007.html\">007</a>　ゼロのついたページ<br>"));
  EXPECT_TRUE(Has(contents, "　<a href=\"p-7.html\">7</a>　七のページ<br>"));
  EXPECT_TRUE(Has(contents, "　<span class=\"missing\">99</span>　まだないページ<br>"));
  EXPECT_TRUE(Has(contents, "<span class=\"missing\">山の案内</span>"));
  // A launch link becomes a path relative to the site, with the file name percent-encoded.
  EXPECT_TRUE(Has(contents, "<a href=\"docs/%E5%9C%B0%E5%9B%B3.pdf\">地図</a>"));
  EXPECT_TRUE(Has(contents, "<a href=\"http://example.com/\">ウェブ</a>"));
  // Contents: no previous page; the next one after "" is "0", which the book lacks.
  EXPECT_TRUE(Has(contents, "<span class=\"off\">前ﾍﾟｰｼﾞ(＊)</span>"));
  EXPECT_TRUE(Has(contents, "<span class=\"off\">次ﾍﾟｰｼﾞ(－)</span>"));

  const std::string one = ReadFile(site / "p-1.html");
  // A page carries its id on body and links forward through id="next"; its text keeps its tags and
  // half-width kana as written.
  EXPECT_TRUE(Has(one, "<body data-page=\"1\">"));
  EXPECT_TRUE(Has(one, "<a id=\"next\" href=\"p-2.html\">"));
  EXPECT_TRUE(Has(one, "<b>灯</b>台はｶﾞｲﾄﾞブックの名所です。"));
  EXPECT_TRUE(Has(ReadFile(site / "p-_95_5c.html"), "漢字の番号"));

  // Missing links are listed in the order they appear; both sit on the contents page, page 99
  // first and then the book 山.
  ASSERT_EQ(report.missing.size(), 2u);
  EXPECT_EQ(report.missing[0].page, "");
  EXPECT_EQ(report.missing[0].targetPage, "99");
  EXPECT_EQ(report.missing[1].targetBook, "山");

  // search.js holds one entry per page, made of file, id, title and text; the text has its tags
  // stripped, link lines reduced to their labels and each line ending in \n.
  const std::string search = ReadFile(site / "search.js");
  EXPECT_TRUE(Has(search,
                  "[\"p-1.html\", \"1\", \"港と灯台\", "
                  "\"灯台はｶﾞｲﾄﾞブックの名所です。\\nフェリー乗り場\\n\"]"));
  // pages.js maps each raw id to its escaped file name.
  EXPECT_TRUE(Has(ReadFile(site / "pages.js"), "\"x/y\": \"p-x_2fy.html\""));
}

// A book with only page 1 and no contents page still gets an index.html, showing a no-data notice
// and no 編集 link.
TEST_F(SiteExportTest, ABookWithoutContentsStillOpensOnIndexWithoutAnEditLink) {
  const fs::path book = m_dir.path() / "no.txt";
  test::WriteCp932(book, "[#1]one\r\n");
  const fs::path site = m_dir.path() / "site";
  ASSERT_EQ(ExportBookSite(book, site).status, ExportStatus::Written);
  const std::string index = ReadFile(site / "index.html");
  EXPECT_TRUE(Has(index, "<p>データがありません"));
  EXPECT_FALSE(Has(index, "編集"));
}

// Each case gets its own folder two levels below a new caseN folder, so the exporter must also
// create missing parents.
TEST_F(SiteExportTest, FolderRules) {
  struct FolderCase {
    std::string name;
    std::function<void(const fs::path&)> prepare;
    bool force;
    ExportStatus status;
  };
  // A folder that is missing or empty is written; one that holds a file is refused unless forced;
  // a plain file at the folder's path is refused even when forced.
  const FolderCase cases[] = {
      {"missing, with missing parents", [](const fs::path&) {}, false, ExportStatus::Written},
      {"empty", [](const fs::path& f) { fs::create_directories(f); }, false, ExportStatus::Written},
      {"holds a file",
       [](const fs::path& f) {
         fs::create_directories(f);
         std::ofstream(f / "keep.txt") << "mine";
       },
       false, ExportStatus::FolderRefused},
      {"holds a file, forced",
       [](const fs::path& f) {
         fs::create_directories(f);
         std::ofstream(f / "keep.txt") << "mine";
       },
       true, ExportStatus::Written},
      {"is a file",
       [](const fs::path& f) {
         fs::create_directories(f.parent_path());
         std::ofstream(f) << "mine";
       },
       true, ExportStatus::FolderRefused},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path folder = m_dir.path() / ("case" + std::to_string(++n)) / "a" / "site";
    c.prepare(folder);
    SiteOptions options;
    options.force = c.force;
    const ExportReport report = ExportBookSite(m_book, folder, options);
    EXPECT_EQ(report.status, c.status) << c.name << ": " << report.error;
    if (c.status == ExportStatus::Written) {
      EXPECT_TRUE(fs::is_regular_file(folder / "index.html")) << c.name;
    } else {
      // A refusal names the folder and leaves no index.html in it.
      EXPECT_TRUE(Has(report.error, folder.string())) << c.name << ": " << report.error;
      EXPECT_FALSE(fs::exists(folder / "index.html")) << c.name;
    }
    // Whatever the outcome, a file the folder already held keeps its contents, forced or not.
    if (fs::is_directory(folder) && fs::exists(folder / "keep.txt")) {
      EXPECT_EQ(ReadFile(folder / "keep.txt"), "mine") << c.name;
    }
  }
}

// The book is read before anything is written, so a missing book leaves even the site folder
// uncreated, and the error names the book's file.
TEST_F(SiteExportTest, AnUnreadableBookWritesNothing) {
  const fs::path site = m_dir.path() / "site";
  const ExportReport report = ExportBookSite(m_dir.path() / "missing.txt", site);
  EXPECT_EQ(report.status, ExportStatus::BookUnreadable);
  EXPECT_TRUE(Has(report.error, "missing.txt"));
  EXPECT_FALSE(fs::exists(site));
}

// Each book listed in brisca.ini goes into the folder BookFolderName gives its CP932 name; the
// list page numbers the books from 0 with ids book0 and book1, and links between books climb one
// level with ../.
TEST_F(SiteExportTest, EveryRegisteredBookGoesIntoItsOwnFolderWithLinksBetweenThem) {
  const fs::path data = m_dir.path() / "data";
  fs::create_directories(data);
  test::WriteCp932(data / "港.txt", test::kHarbourBook);
  test::WriteCp932(data / "山.txt",
                   "[#]山の目次\r\n<a href=\"港.txt::\">港へ</a>\r\n[1]峠\r\n[#1]峠\r\n");
  test::WriteCp932(data / "brisca.ini", "[book]\r\n0=2\r\n1=港\r\n2=山\r\n");
  const fs::path site = m_dir.path() / "site";
  const ExportReport report = ExportAllSites(data, site);
  ASSERT_EQ(report.status, ExportStatus::Written) << report.error;
  EXPECT_EQ(report.books, 2u);
  const std::string harbour = BookFolderName(platform::Utf8ToCp932("港").text);
  const std::string mountain = BookFolderName(platform::Utf8ToCp932("山").text);
  const std::string list = ReadFile(site / "index.html");
  EXPECT_TRUE(Has(list, "　<a id=\"book0\" href=\"" + harbour + "/index.html\">0</a>　港<br><br>"));
  EXPECT_TRUE(
      Has(list, "　<a id=\"book1\" href=\"" + mountain + "/index.html\">1</a>　山<br><br>"));
  EXPECT_TRUE(Has(ReadFile(site / harbour / "index.html"),
                  "<a href=\"../" + mountain + "/index.html\">山の案内</a>"));
  EXPECT_TRUE(Has(ReadFile(site / mountain / "index.html"),
                  "<a href=\"../" + harbour + "/index.html\">港へ</a>"));
  // Each page of a book links back to the list page one level up.
  EXPECT_TRUE(
      Has(ReadFile(site / mountain / "p-1.html"), "<a id=\"booklist\" href=\"../index.html\">"));
  // Only 港's page 99 stays missing: the link to 山 now resolves because 山 is exported too.
  ASSERT_EQ(report.missing.size(), 1u);  // page 99 of 港
}

// Every registered book is checked before writing: 消えた本 has no file, so the export stops with that
// file's name in the error and no site folder.
TEST_F(SiteExportTest, ARegisteredBookThatIsGoneStopsTheExportBeforeAnythingIsWritten) {
  const fs::path data = m_dir.path() / "data";
  fs::create_directories(data);
  test::WriteCp932(data / "港.txt", test::kHarbourBook);
  test::WriteCp932(data / "brisca.ini", "[book]\r\n0=2\r\n1=港\r\n2=消えた本\r\n");
  const ExportReport report = ExportAllSites(data, m_dir.path() / "site");
  EXPECT_EQ(report.status, ExportStatus::BookUnreadable);
  EXPECT_TRUE(Has(report.error, "消えた本.txt")) << report.error;
  EXPECT_FALSE(fs::exists(m_dir.path() / "site"));
}

// Skips without tidy; the export gives nine page files for 港 plus the book list's index.html, ten
// in all, each run through tidy in HTML5 mode with warnings hidden.
TEST_F(SiteExportTest, EveryPagePassesTheHtml5Validator) {
  const auto tidy = test::FindProgram("tidy");
  if (!tidy) GTEST_SKIP() << "tidy is not installed";
  const fs::path data = m_dir.path() / "data";
  fs::create_directories(data);
  test::WriteCp932(data / "港.txt", test::kHarbourBook);
  test::WriteCp932(data / "brisca.ini", "[book]\r\n0=1\r\n1=港\r\n");
  const fs::path site = m_dir.path() / "site";
  ASSERT_EQ(ExportAllSites(data, site).status, ExportStatus::Written);
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(site)) {
    if (entry.path().extension() != ".html") continue;
    ++checked;
    // tidy: 0 clean, 1 warnings only (the renderer's <font>), 2 errors.
    const test::ToolRun run = test::RunTool({tidy->string(), "-q", "-e", "--doctype", "html5",
                                             "--show-warnings", "no", entry.path().string()});
    EXPECT_LT(run.status, 2) << entry.path() << "\n" << run.out;
    EXPECT_FALSE(Has(run.out, "Error:")) << entry.path() << "\n" << run.out;
  }
  EXPECT_EQ(checked, 10);
}

}  // namespace
}  // namespace brisca::publish
