// The PDF as a reader's PDF program sees it, checked with poppler's tools.

#include "publish/pdf_export.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "publish_fixture.h"
#include "support/temp_dir.h"

namespace brisca::publish {
namespace {

namespace fs = std::filesystem;

// The contents page stands in the middle of the book; the PDF puts it first.
constexpr const char* kBook =
    "[#3]フェリー\r\n"
    "毎朝出ます。\r\n"
    "[1]みなと\r\n"
    "[#]目次\r\n"
    "[1]みなと\r\n"
    "[2]おみやげ\r\n"
    "[3]フェリー\r\n"
    "[9]ないページ\r\n"
    "<a href=\"http://example.com/\">ウェブ</a>\r\n"
    "[#1]港の食堂\r\n"
    "[2]おみやげ\r\n"
    "[#2]民宿と西口\r\n"
    "せんべい\r\n";

// Each test writes kBook as CP932 into a temporary folder and puts the PDF beside it; when any of
// the four poppler programs is missing from PATH, SetUp skips the test.
class PdfExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdfinfo", "pdftotext", "pdffonts", "pdftohtml"}) {
      if (!test::FindProgram(tool)) GTEST_SKIP() << tool << " (poppler-utils) is not installed";
    }
    m_book = m_dir.path() / "港.txt";
    test::WriteCp932(m_book, kBook);
    m_pdf = m_dir.path() / "港.pdf";
  }
  // Records a failure on a non-zero status yet still returns the output, so the caller's own
  // checks fail with the tool's text to read.
  std::string Tool(const std::vector<std::string>& argv) {
    const test::ToolRun run = test::RunTool(argv);
    EXPECT_EQ(run.status, 0) << argv[0] << "\n" << run.out;
    return run.out;
  }
  test::TempDir m_dir;
  fs::path m_book;
  fs::path m_pdf;
};

// kBook has four existing pages, the contents and pages 1, 2 and 3; [9] has no page and adds no
// sheet. The contents comes first and the rest keep their book order, giving the sheets 目次, 3, 1,
// 2.
TEST_F(PdfExportTest, ContentsFirstEachPageOnItsOwnSheetWithEmbeddedFonts) {
  const PdfReport report = ExportBookPdf(m_book, m_pdf);
  ASSERT_EQ(report.status, PdfStatus::Written) << report.error;
  EXPECT_EQ(report.pages, 4u);
  const std::string info = Tool({"pdfinfo", m_pdf.string()});
  EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;

  // Kanji that the font shares with radicals come out as the kanji.
  const char* titles[] = {"目次", "フェリー", "港の食堂", "民宿と西口"};
  for (int sheet = 1; sheet <= 4; ++sheet) {
    // -f and -l limit pdftotext to one sheet, and "-" sends its text to standard output.
    const std::string text = Tool({"pdftotext", "-f", std::to_string(sheet), "-l",
                                   std::to_string(sheet), m_pdf.string(), "-"});
    // The title is the sheet's heading: its first line.
    EXPECT_EQ(text.substr(0, text.find('\n')), titles[sheet - 1]) << "sheet " << sheet << "\n"
                                                                  << text;
  }

  const std::string fonts = Tool({"pdffonts", m_pdf.string()});
  std::istringstream rows(fonts);
  std::string row;
  int fontRows = 0;
  // The embedded column is counted from the right because the name and type columns can hold
  // spaces, while each row ends in emb, sub, uni and the two-word object ID.
  for (int line = 0; std::getline(rows, row); ++line) {
    if (line < 2) continue;  // the header and its rule
    std::vector<std::string> words;
    std::istringstream cells(row);
    for (std::string w; cells >> w;) words.push_back(w);
    ASSERT_GE(words.size(), 7u) << row;
    EXPECT_EQ(words[words.size() - 5], "yes") << "not embedded: " << row;
    ++fontRows;
  }
  EXPECT_GT(fontRows, 0) << fonts;
  EXPECT_NE(fonts.find("CJK"), std::string::npos) << fonts;
}

TEST_F(PdfExportTest, PageLinksJumpToTheirSheetsAndTheOutlineListsThePages) {
  ASSERT_EQ(ExportBookPdf(m_book, m_pdf).status, PdfStatus::Written);
  // -i leaves images out; in the XML, links appear as NAME.html#SHEET and the outline as item
  // elements, which the checks below search for.
  const std::string xml = Tool({"pdftohtml", "-xml", "-i", "-stdout", "-q", m_pdf.string()});
  // On the contents sheet (1) the link "1" leads to page 1's sheet (3), "3" to sheet 2.
  const std::string name = m_pdf.stem().string() + ".html";
  EXPECT_NE(xml.find("<a href=\"" + name + "#3\">1</a>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<a href=\"" + name + "#2\">3</a>"), std::string::npos) << xml;
  // On page 1's sheet, its link to page 2 leads to sheet 4.
  EXPECT_NE(xml.find("<a href=\"" + name + "#4\">2</a>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("http://example.com/"), std::string::npos) << xml;

  // Collects the outline as "sheet title" pairs in document order, so the expected list checks
  // both the order and the sheet each title points to.
  const std::regex item("<item page=\"([0-9]+)\">([^<]*)</item>");
  std::vector<std::string> outline;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator();
       ++it) {
    outline.push_back((*it)[1].str() + " " + (*it)[2].str());
  }
  EXPECT_EQ(outline,
            (std::vector<std::string>{"1 目次", "2 フェリー", "3 港の食堂", "4 民宿と西口"}));
}

TEST_F(PdfExportTest, PaperCanBeChosenAndAFailedWriteIsReported) {
  PdfOptions options;
  options.paper = Paper::Letter;
  ASSERT_EQ(ExportBookPdf(m_book, m_pdf, options).status, PdfStatus::Written);
  // Letter is 612 by 792 points; PaperByName takes the lower-case name and gives nullopt for A0.
  EXPECT_NE(Tool({"pdfinfo", m_pdf.string()}).find("612 x 792 pts (letter)"), std::string::npos);
  EXPECT_EQ(PaperByName("letter"), Paper::Letter);
  EXPECT_EQ(PaperByName("A0"), std::nullopt);

  // A book that does not exist and a target folder that does not exist give different statuses,
  // and the write error names the target path.
  const PdfReport unreadable = ExportBookPdf(m_dir.path() / "none.txt", m_pdf);
  EXPECT_EQ(unreadable.status, PdfStatus::BookUnreadable);
  const PdfReport unwritable = ExportBookPdf(m_book, m_dir.path() / "no/such/folder/x.pdf");
  EXPECT_EQ(unwritable.status, PdfStatus::WriteFailed);
  EXPECT_NE(unwritable.error.find("no/such/folder/x.pdf"), std::string::npos) << unwritable.error;
}

}  // namespace
}  // namespace brisca::publish
