// How each kind of link of a rendered page reaches the website.

#include "publish/site_links.h"

#include <gtest/gtest.h>

#include "platform/cp932.h"

namespace brisca::publish {
namespace {

// Turns a UTF-8 literal into the CP932 bytes that RewriteLinks takes and returns.
std::string Sj(std::string_view utf8) { return platform::Utf8ToCp932(utf8).text; }

// This book has only its contents (empty id, index.html) and page 5; of other books only 港
// resolves, and only its contents page, behind a fixed folder.
LinkResolver Resolver() {
  LinkResolver r;
  r.page = [](std::string_view id) -> std::optional<std::string> {
    if (id == "5" || id.empty()) return id.empty() ? "index.html" : "p-5.html";
    return std::nullopt;
  };
  r.book = [](std::string_view name, std::string_view id) -> std::optional<std::string> {
    if (name == Sj("港") && id.empty()) return "../b-_8d_60/index.html";
    return std::nullopt;
  };
  return r;
}

struct LinkCase {
  std::string_view name;
  std::string_view in;
  std::string_view out;
  std::size_t missing;
};

// Besides the kinds of link, the cases pin down details: a rewritten href is double-quoted and its
// closing tag written as </a>, a folder before the book name is dropped, an edit link leaves just
// its text, a launch path turns backslashes into slashes and spaces into %20, web links and other
// tags stay byte for byte, a quoted > does not end a tag, and an unclosed missing link is still
// closed.
constexpr LinkCase kLinks[] = {
    {"page link", "　<a href=\"now::5\">5</a>　Hotels<br>",
     "　<a href=\"p-5.html\">5</a>　Hotels<br>", 0},
    {"contents", "<a href=\"now::\">top</a>", "<a href=\"index.html\">top</a>", 0},
    {"missing page", "　<a href=\"now::99\">99</a>　gone<br>",
     "　<span class=\"missing\">99</span>　gone<br>", 1},
    {"other book exported", "<A HREF='港.txt::'>港</A>",
     "<A HREF=\"../b-_8d_60/index.html\">港</a>", 0},
    {"other book with a folder", "<a href=\"data/港.txt::\">x</a>",
     "<a href=\"../b-_8d_60/index.html\">x</a>", 0},
    {"other book not exported", "<a href=\"山.txt::3\">山</a>", "<span class=\"missing\">山</span>",
     1},
    {"edit disappears", "<p><a href=\"#編集\">ここ</a>を", "<p>ここを", 0},
    {"launch", "<a href=\"#起動#docs\\地図 1.pdf\">地図</a>",
     "<a href=\"docs/%E5%9C%B0%E5%9B%B3%201.pdf\">地図</a>", 0},
    {"launch absolute", "<a href=\"#起動#/usr/bin/x\">x</a>", "<a href=\"file:///usr/bin/x\">x</a>",
     0},
    {"web address", "<a class=w href=http://example.com/?a=1>w</a>",
     "<a class=w href=http://example.com/?a=1>w</a>", 0},
    {"secure web", "<a href=\"https://example.com/\">s</a>",
     "<a href=\"https://example.com/\">s</a>", 0},
    {"not an anchor", "<abbr title=\"now::5\">x</abbr><b>y</b>",
     "<abbr title=\"now::5\">x</abbr><b>y</b>", 0},
    {"attribute holding >", "<a title=\"a>b\" href=\"now::5\">5</a>",
     "<a title=\"a>b\" href=\"p-5.html\">5</a>", 0},
    {"trail byte ]", "<a href=\"now::5\">ソ表</a>ポ", "<a href=\"p-5.html\">ソ表</a>ポ", 0},
    {"unclosed missing", "<a href=\"now::8\">8", "<span class=\"missing\">8</span>", 1},
};

TEST(RewriteLinks, EachKindOfLinkAsTheSiteCarriesIt) {
  const LinkResolver resolver = Resolver();
  for (const auto& c : kLinks) {
    std::vector<MissingLink> missing;
    // Input and expected output both go through CP932, so the comparison is made on the same bytes
    // RewriteLinks returns.
    EXPECT_EQ(RewriteLinks(Sj(c.in), resolver, missing), Sj(c.out)) << c.name;
    EXPECT_EQ(missing.size(), c.missing) << c.name;
  }
}

// A link within the book reports an empty book name; a link to another book reports that book's
// CP932 name and the page id it asked for.
TEST(RewriteLinks, NamesWhatIsMissing) {
  std::vector<MissingLink> missing;
  RewriteLinks(Sj("<a href=\"now::99\">a</a><a href=\"山.txt::3\">b</a>"), Resolver(), missing);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].book, "");
  EXPECT_EQ(missing[0].pageId, "99");
  EXPECT_EQ(missing[1].book, Sj("山"));
  EXPECT_EQ(missing[1].pageId, "3");
}

}  // namespace
}  // namespace brisca::publish
