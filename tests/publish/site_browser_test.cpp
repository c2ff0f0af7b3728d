// The exported site in a real browser, opened from file:// as a reader opens
// it: keys move between pages, the search box finds pages, the page looks
// like a page.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "headless_browser.h"
#include "publish/site_export.h"
#include "publish_fixture.h"
#include "support/temp_dir.h"

namespace brisca::publish {
namespace {

namespace fs = std::filesystem;

// A page counts as ready once it has loaded, the site script has set window.BRISCA_PAGES and the
// search box is no longer hidden, so key and search steps never act before the page's own script
// has run.
constexpr const char* kPageIsReady =
    "document.readyState === 'complete' && !!window.BRISCA_PAGES && "
    "!document.getElementById('search').hidden";

class SiteBrowserTest : public ::testing::Test {
 protected:
  // Each test exports kHarbourBook to a fresh site and starts its own browser; without chromium on
  // PATH the test is skipped, and a browser that never becomes ready fails with its log and the
  // chromium.log file of the temporary folder.
  void SetUp() override {
    const auto chromium = test::FindProgram("chromium");
    if (!chromium) GTEST_SKIP() << "chromium is not installed";
    const fs::path book = m_dir.path() / "港.txt";
    test::WriteCp932(book, test::kHarbourBook);
    m_site = m_dir.path() / "site";
    ASSERT_EQ(ExportBookSite(book, m_site).status, ExportStatus::Written);
    m_browser = std::make_unique<test::HeadlessBrowser>(*chromium, m_dir.path() / "profile");
    ASSERT_TRUE(m_browser->Ready())
        << m_browser->Log() << test::ReadFile(m_dir.path() / "chromium.log");
  }

  std::string Url(std::string_view file) const { return "file://" + (m_site / file).string(); }

  // Waits until the page `file` is shown and its script has run.
  ::testing::AssertionResult Shows(std::string_view file) {
    // The URL goes in as a JSON string so the expression compares it as a JavaScript string
    // literal; on a timeout the message shows where the browser actually is, or "?" when that
    // cannot be read.
    const std::string expected = Url(file);
    if (m_browser->WaitFor("location.href === " + test::JsonQuote(expected) + " && " +
                           kPageIsReady)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected " << expected << ", shown "
           << m_browser->EvaluateString("location.href").value_or("?");
  }

  void Key(std::string_view key, std::string_view code, int vk) {
    // A one-character key also types its character, as a real keyboard would; named keys such as
    // ArrowLeft send no text.
    const bool printable = key.size() == 1;
    m_browser->Press(key, code, vk, printable ? key : std::string_view{});
  }

  test::TempDir m_dir;
  fs::path m_site;
  std::unique_ptr<test::HeadlessBrowser> m_browser;
};

TEST_F(SiteBrowserTest, KeypadKeysMoveBetweenPages) {
  m_browser->Navigate(Url("index.html"));
  ASSERT_TRUE(Shows("index.html"));
  // A keypad digit opens that page, - the next page, * the previous one and / the contents;
  // ArrowLeft goes forward and ArrowRight back.
  Key("1", "Numpad1", 97);
  ASSERT_TRUE(Shows("p-1.html"));
  EXPECT_EQ(m_browser->EvaluateString("document.querySelector('main font').textContent"),
            "港と灯台");
  Key("-", "NumpadSubtract", 109);
  ASSERT_TRUE(Shows("p-2.html"));
  Key("*", "NumpadMultiply", 106);
  ASSERT_TRUE(Shows("p-1.html"));
  Key("ArrowLeft", "ArrowLeft", 37);
  ASSERT_TRUE(Shows("p-2.html"));
  Key("ArrowRight", "ArrowRight", 39);
  ASSERT_TRUE(Shows("p-1.html"));
  Key("/", "NumpadDivide", 111);
  ASSERT_TRUE(Shows("index.html"));

  // "0" and "00" are not pages: the bar shows the number and waits for more.
  Key("0", "Digit0", 48);
  EXPECT_TRUE(
      m_browser->WaitFor("!document.getElementById('keybar').hidden && "
                         "document.getElementById('keynum').textContent === '0'"));
  EXPECT_EQ(m_browser->EvaluateString("location.pathname.split('/').pop()"), "index.html");
  // The second 0 and the 7 make "007", which opens p-007.html rather than p-7.html, so the digits
  // are taken as typed; a single 7 after / opens p-7.html.
  Key("0", "Digit0", 48);
  Key("7", "Digit7", 55);
  ASSERT_TRUE(Shows("p-007.html"));
  Key("/", "Slash", 191);
  ASSERT_TRUE(Shows("index.html"));
  Key("7", "Digit7", 55);
  ASSERT_TRUE(Shows("p-7.html"));

  // Evaluate returns the number as JSON text, so stod reads the computed size in pixels before and
  // after + adds the size1 class.
  const std::string before = m_browser->Evaluate(
      "parseFloat(getComputedStyle(document.querySelector('main font[size=\"+0\"]')).fontSize)");
  Key("+", "NumpadAdd", 107);
  EXPECT_TRUE(m_browser->WaitFor("document.documentElement.classList.contains('size1')"));
  const std::string after = m_browser->Evaluate(
      "parseFloat(getComputedStyle(document.querySelector('main font[size=\"+0\"]')).fontSize)");
  EXPECT_GT(std::stod(after), std::stod(before));
}

TEST_F(SiteBrowserTest, TheSearchBoxFindsPagesByTheViewersRules) {
  struct SearchCase {
    std::string_view words;
    std::string_view hits;  // the found pages' files, space separated
  };
  // The words are matched independently and in any order: "ソ 表示" finds the page whose text is 表示ソ.
  const SearchCase cases[] = {
      {"灯台は", "p-1.html"},           // a word split by a tag
      {"灯台", "index.html p-1.html"},  // link lines count by their labels
      {"ガイド", "p-1.html"},           // half-width katakana with voiced marks in the page
      {"ferry", "p-2.html"},            // full-width letters in the page, any case
      {"フェリー　乗り場", "p-1.html p-2.html"},  // all words, full-width space between
      {"ソ 表示", "p-7.html"},
      {"無い言葉", ""},
  };
  // Each case starts again from the contents page, focuses the search input, types the words and
  // presses Enter, then waits for #hits and lists the hit links' files in order; no hits join to
  // an empty string.
  for (const auto& c : cases) {
    m_browser->Navigate(Url("index.html"));
    ASSERT_TRUE(Shows("index.html"));
    m_browser->Evaluate("document.querySelector('#search input').focus()");
    m_browser->InsertText(c.words);
    m_browser->Press("Enter", "Enter", 13, "\r");
    ASSERT_TRUE(m_browser->WaitFor("!!document.getElementById('hits')")) << c.words;
    EXPECT_EQ(m_browser->EvaluateString("Array.from(document.querySelectorAll('#results a.hit'))"
                                        ".map(a => a.getAttribute('href')).join(' ')"),
              c.hits)
        << c.words;
  }
  // A hit is a link to its page.
  m_browser->Evaluate("document.querySelector('#results a.hit').click()");
  EXPECT_TRUE(Shows("index.html"));
}

TEST_F(SiteBrowserTest, WithoutScriptsThePagesAreStillLinkedAndNoDeadSearchBoxShows) {
  // With scripts off, BRISCA_PAGES stays undefined and the search box must not be rendered,
  // checked through its offsetParent, while the plain #next link still leads from page 1 to page
  // 2.
  m_browser->DisableScripts();
  m_browser->Navigate(Url("p-1.html"));
  ASSERT_TRUE(m_browser->WaitFor("location.href === " + test::JsonQuote(Url("p-1.html")) +
                                 " && document.readyState === 'complete'"));
  EXPECT_EQ(m_browser->Evaluate("window.BRISCA_PAGES === undefined"), "true");
  EXPECT_EQ(m_browser->Evaluate("document.getElementById('search').offsetParent === null"), "true");
  // The centre of #next is read in two evaluations; an empty x means the evaluation gave nothing
  // back.
  const std::string x = m_browser->Evaluate(
      "(function(){var r=document.getElementById('next').getBoundingClientRect();"
      "return r.left + r.width / 2;})()");
  const std::string y = m_browser->Evaluate(
      "(function(){var r=document.getElementById('next').getBoundingClientRect();"
      "return r.top + r.height / 2;})()");
  ASSERT_FALSE(x.empty());
  m_browser->Click(std::stod(x), std::stod(y));
  EXPECT_TRUE(m_browser->WaitFor("location.href === " + test::JsonQuote(Url("p-2.html"))));
}

// The book list numbers books from 0 in the order of the entries 1=港 and 2=山, so the first 1 opens
// 山's folder and the next 1 opens its page 1, titled 峠.
TEST_F(SiteBrowserTest, OnTheBookListADigitOpensThatBook) {
  const fs::path data = m_dir.path() / "data";
  fs::create_directories(data);
  test::WriteCp932(data / "港.txt", test::kHarbourBook);
  test::WriteCp932(data / "山.txt", "[#]山の目次\r\n[1]峠\r\n[#1]峠\r\n");
  test::WriteCp932(data / "brisca.ini", "[book]\r\n0=2\r\n1=港\r\n2=山\r\n");
  // m_site now points at the folder of all books, so Url builds addresses inside it.
  m_site = m_dir.path() / "all";
  ASSERT_EQ(ExportAllSites(data, m_site).status, ExportStatus::Written);
  m_browser->Navigate(Url("index.html"));
  ASSERT_TRUE(m_browser->WaitFor("document.readyState === 'complete'"));
  Key("1", "Numpad1", 97);
  ASSERT_TRUE(Shows("b-_8e_52/index.html"));
  Key("1", "Numpad1", 97);
  ASSERT_TRUE(Shows("b-_8e_52/p-1.html"));
  EXPECT_EQ(m_browser->EvaluateString("document.querySelector('main font').textContent"), "峠");
}

TEST_F(SiteBrowserTest, APageLooksLikeAPage) {
  m_browser->Navigate(Url("p-1.html"));
  ASSERT_TRUE(Shows("p-1.html"));
  const std::string png = m_browser->Screenshot();
  // Setting BRISCA_KEEP_SCREENSHOT to a file name keeps the PNG there to be looked at by eye.
  if (const char* keep = std::getenv("BRISCA_KEEP_SCREENSHOT")) m_dir.WriteFile(keep, png);
  QImage image;
  ASSERT_TRUE(
      image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size())));
  EXPECT_GE(image.width(), 700);
  EXPECT_GE(image.height(), 500);
  // The page's background, the bar's grey and dark text all show.
  int background = 0, dark = 0, blue = 0;
  // Counts pixels of exactly the page colour (255, 255, 250), dark pixels with lightness under 80
  // and strongly blue ones; a 700 by 500 shot needs over 175,000 background pixels to pass.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == QColor(0xff, 0xff, 0xfa)) ++background;
      if (c.lightness() < 80) ++dark;
      if (c.blue() > 150 && c.red() < 80 && c.green() < 80) ++blue;
    }
  }
  const int samples = image.width() * image.height();
  EXPECT_GT(background, samples / 2) << "the page background is missing";
  EXPECT_GT(dark, 200) << "no text";
  EXPECT_GT(blue, 20) << "no link colour";
}

}  // namespace
}  // namespace brisca::publish
