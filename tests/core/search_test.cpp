/*
 * Tests the search core on CP932 text. SplitSearchWords turns typed text into words, SearchMatcher
 * folds them, and SearchBook reads a book stream page by page, calling a callback once for each
 * page that holds every word. MatchPage builds a hit's title, excerpt and marks, and FoldText and
 * VisibleText give the normalized and tag-free text that matching works on. In the books, a line
 * "[#id]title" starts a page, "[#]" being the contents page with an empty id, and a line
 * "[n]label" is a link that is searched by its label only.
 */
#include "core/search.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/text_fold.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca::core {
namespace {

using test::Sj;

// The identifiers of the pages found, joined by "|"; the contents page is "".
std::string Found(std::string_view bookUtf8, std::string_view wordsUtf8) {
  // Both the book and the words are converted to CP932 first, because the matcher works on the
  // bytes that the files hold.
  std::istringstream in(Sj(bookUtf8));
  const SearchMatcher matcher(SplitSearchWords(Sj(wordsUtf8)));
  std::string ids;
  bool first = true;
  // The callback runs once for each matching page, in book order, so the ids come out in the same
  // order as the pages.
  SearchBook(in, matcher, [&](SearchHit&& hit) {
    if (!first) ids.push_back('|');
    ids.append(hit.pageId);
    first = false;
  });
  return ids;
}

struct MatchCase {
  std::string_view name;
  std::string_view book;   // UTF-8
  std::string_view words;  // UTF-8, as typed
  // The "-" is needed because "" is a real result: the id of the contents page.
  std::string_view found;  // page identifiers, "|" between them; "-" for none
};

// Each case is a whole book, in UTF-8, as a single string, with CRLF line ends; several cases use
// the same book with different words, so that both sides of a rule are shown.
const MatchCase kMatches[] = {
    {"ASCII letters in any case", "[#1]t\r\nTake the FERRY\r\n", "ferry Take", "1"},
    {"full-width letters match half-width", "[#1]t\r\nＦｅｒｒｙ　ＡＢＣ\r\n", "ferry abc", "1"},
    {"full-width digits match half-width", "[#1]t\r\n１２時発\r\n[#2]t\r\n12時発\r\n", "12時",
     "1|2"},
    {"half-width digits are found by full-width ones", "[#1]t\r\n12時\r\n", "１２", "1"},
    {"half-width katakana with voiced marks", "[#1]t\r\nｶﾞｲﾄﾞﾌﾞｯｸ\r\n", "ガイドブック", "1"},
    {"full-width katakana found by half-width words", "[#1]t\r\nポート\r\n", "ﾎﾟｰﾄ", "1"},
    {"a voiced kana is not its plain kana", "[#1]t\r\nｶﾞｲﾄﾞ\r\n", "カイト", "-"},
    // Folded only where the kana beside a run of plain characters can be the word's.
    {"half-width kana after plain ones", "[#1]t\r\nフェリｰ港\r\n[#2]t\r\nフェリ港ｰ\r\n", "フェリー",
     "1"},
    {"a voiced half-width kana before plain ones", "[#1]t\r\n港ｶﾞフェリ\r\n[#2]t\r\nｶﾞ港フェリ\r\n",
     "ガフェリ", "1"},
    {"a semi-voiced half-width kana before plain ones", "[#1]t\r\nﾎﾟ港\r\n[#2]t\r\nﾎﾞ港\r\n",
     "ポ港", "1"},
    {"hiragana and katakana stay apart", "[#1]t\r\nがいど\r\n[#2]t\r\nガイド\r\n", "ガイド", "2"},
    {"a word split by tags", "[#1]t\r\nソフト<b>表</b>示\r\n", "表示", "1"},
    {"tag names and attributes are no text", "[#1]t\r\n<font color=red>x</font>\r\n", "font", "-"},
    {"an entity is the character it stands for", "[#1]t\r\nA &amp; B &lt;C&gt;\r\n", "& <c>", "1"},
    {"an entity's name is no text", "[#1]t\r\nA &amp; B\r\n", "amp", "-"},
    {"a numeric entity is its character, in the title too", "[#1]&#92;\r\n&#65;&#x42;\r\n", "\\ ab",
     "1"},
    {"a lone < is text", "[#1]t\r\na < b\r\n", "<", "1"},
    {"link lines count by their label", "[#1]t\r\n[12]灯台の見学\r\n", "灯台", "1"},
    {"a link's target is no text", "[#1]t\r\n[12]灯台\r\n", "12", "-"},
    {"text before a link is no text", "[#1]t\r\n港へ[12]灯台\r\n", "港", "-"},
    {"the heading's identifier is no text", "[#77]Port\r\nbody\r\n", "77", "-"},
    {"the visible title keeps its spaces", "[#77]Port <b>info</b>\r\nbody\r\n", "portinfo", "-"},
    {"the title's words count", "[#77]Port <b>info</b>\r\nbody\r\n", "port info body", "77"},
    {"\\ is never the second byte of ソ or 表", "[#1]t\r\nソ表能\r\n", "\\", "-"},
    {"| is never the second byte of ポ", "[#1]t\r\nポ\r\n", "|", "-"},
    {"\\ and | of their own are found", "[#1]t\r\nソ\\ポ|\r\n", "\\ |", "1"},
    {"one-byte words on a later line than the first shown", "[#2]t\r\nデータ]\r\n[1]a\\b|\r\n",
     "\\ |", "2"},
    {"[ of ー is no link", "[#1]t\r\nデータ]\r\n", "データ", "1"},
    {"the word at the last of overlapping places of its plain part", "[#1]t\r\n港港港港港A\r\n",
     "港港港a", "1"},
    {"every word, anywhere in the page",
     "[#1]t\r\n灯台\r\n[#2]t\r\n灯台\r\n港\r\n[#3]港\r\n灯台\r\n", "灯台　港", "2|3"},
    {"a word never spans two lines", "[#1]t\r\n灯\r\n台\r\n", "灯台", "-"},
    {"nothing found", "[#1]t\r\n灯台\r\n", "フェリー", "-"},
    {"the contents page", "[#]目次\r\n[1]灯台\r\n[#1]t\r\n", "灯台", ""},
    {"a heading shown once: later ones are never reached",
     "[#1]a\r\nx\r\n[#2]b\r\n[#1]c\r\n灯台\r\n", "灯台", "-"},
    {"the same heading after a body starts the page anew", "[#1]a\r\n灯台\r\n[#1]b\r\n港\r\n",
     "灯台", "-"},
    {"the restarted page is found by its last part", "[#1]a\r\n灯台\r\n[#1]b\r\n港\r\n", "港", "1"},
    {"right after the heading its own heading ends the page", "[#1]a\r\n[#1]b\r\n港\r\n", "港",
     "-"},
    {"a line holding [# only in a second byte is a body line", "[#1]a\r\nー#灯台\r\n", "灯台", "1"},
    {"pages in book order", "[#]c\r\n港\r\n[#9]x\r\n港\r\n[#10]y\r\n港\r\n[#2]z\r\n港", "港",
     "|9|10|2"},
};

TEST(SearchBook, MatchesAsTheReaderSeesThePage) {
  for (const auto& c : kMatches) {
    // Here "-" becomes the empty string, which is also what Found returns when there is no hit, so
    // the second check below is needed to tell that apart from a hit on the contents page.
    const std::string expected = c.found == "-" ? "" : std::string(c.found);
    EXPECT_EQ(Found(c.book, c.words), expected) << c.name;
    if (c.found == "-") {
      // Nothing found must also mean no hit at all, not an empty identifier.
      std::istringstream in(Sj(c.book));
      int hits = 0;
      SearchBook(in, SearchMatcher(SplitSearchWords(Sj(c.words))), [&](SearchHit&&) { ++hits; });
      EXPECT_EQ(hits, 0) << c.name;
    }
  }
}

TEST(SearchBook, ALeadByteBeforeMarkupNeverPairsWithTheTextAfterIt) {
  // E8 before a tag has no second byte; kept, it would take the 95 of 表 and
  // leave its 5C, "\\", standing alone.
  EXPECT_EQ(VisibleText("\xE8<b>\x95\x5C</b>"), "\x95\x5C");
  // The first two 0x95 bytes make up one character; the third is a lead byte standing right before
  // the entity, so it is dropped, while the entity still becomes '&'.
  EXPECT_EQ(VisibleText("a\x95\x95\x95&amp;"), "a\x95\x95&");
  std::istringstream in("[#A]t\r\n\xE8<b>\x95\x5C</b>\r\n");
  int hits = 0;
  SearchBook(in, SearchMatcher({"\\"}), [&](SearchHit&&) { ++hits; });
  EXPECT_EQ(hits, 0);
  // The byte dropped, an entity right after it still stands for its character.
  std::istringstream entity("[#A]t\r\n\xE8&#92;\r\n");
  // The counter carries on from 0, so reaching 1 means this stream produced exactly one hit.
  SearchBook(entity, SearchMatcher({"\\"}), [&](SearchHit&&) { ++hits; });
  EXPECT_EQ(hits, 1);
}

TEST(SearchBook, FindsTheSameInABookReadInTinyPieces) {
  // The walk must not depend on where the reading buffer ends.
  std::string book = Sj("[#]目次\r\n");
  // The book has 300 pages, and only those whose number is a multiple of 7 hold 表示, split by a
  // tag: 7, 14, …, 294, which gives 300 / 7 = 42 hits; the other pages hold 表 followed by ソ, which
  // must not match.
  for (int i = 1; i <= 300; ++i) {
    book += "[#" + std::to_string(i) + "]" + Sj("題") + "\r\n";
    book += Sj(i % 7 == 0 ? "ソフト<b>表</b>示ーー\r\n" : "データー表ソ\r\n");
  }
  std::istringstream in(book);
  std::vector<std::string> ids;
  SearchBook(in, SearchMatcher({Sj("表示")}), [&](SearchHit&& hit) { ids.push_back(hit.pageId); });
  // Any miss or extra hit caused by where a read chunk ends would change this count, or the first
  // or last id.
  ASSERT_EQ(ids.size(), 42u);
  EXPECT_EQ(ids.front(), "7");
  EXPECT_EQ(ids.back(), "294");
}

TEST(SearchMatcher, ExcerptShowsTheFirstBodyHitWithEveryWordMarked) {
  const SearchMatcher matcher(SplitSearchWords(Sj("灯台 ferry")));
  // The body's first line has no word in it, so the excerpt starts at the line holding the first
  // hit, with its leading spaces dropped, and is cut with "…" after a fixed length.
  const auto hit = matcher.MatchPage(
      Sj("<b>灯台</b>めぐり"),
      Sj("はじめに\r\n  "
         "岬の先に白い灯台があり、FERRYからもよく見えます。灯台の中には資料館があります"
         "。春から秋まで毎日開いていて、入館は無料です。\r\n"));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->title, Sj("灯台めぐり"));
  EXPECT_EQ(hit->excerpt,
            Sj("岬の先に白い灯台があり、FERRYからもよく見えます。灯台の中には資料館があります。"
               "春から秋まで毎日開いていて、入館は無…"));
  // Every place a word appears inside the excerpt is marked, and FERRY is found by "ferry" but
  // marked as written.
  const std::vector<std::string_view> marked = {"灯台", "FERRY", "灯台"};
  ASSERT_EQ(hit->marks.size(), marked.size());
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const TextSpan m = hit->marks[i];
    EXPECT_EQ(hit->excerpt.substr(m.begin, m.end - m.begin), Sj(marked[i])) << i;
  }
}

TEST(SearchMatcher, ExcerptIsCutBeforeAndAfterALateHit) {
  const SearchMatcher matcher({Sj("港")});
  // There are 40 bytes of 'a', then 港 as 2 bytes, then 80 bytes of 'b'. The excerpt keeps 20 bytes
  // before the hit and 39 after, with an ellipsis at each end. The mark starts at byte 22, that is
  // 2 bytes of the leading ellipsis plus the 20 'a' bytes, and ends at 24.
  const std::string line = std::string(40, 'a') + Sj("港") + std::string(80, 'b');
  const auto hit = matcher.MatchPage("t", line);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->excerpt,
            Sj("…") + std::string(20, 'a') + Sj("港") + std::string(39, 'b') + Sj("…"));
  ASSERT_EQ(hit->marks.size(), 1u);
  EXPECT_EQ(hit->marks[0].begin, 22u);
  EXPECT_EQ(hit->marks[0].end, 24u);
}

TEST(SearchMatcher, WordsOnlyInTheTitleShowTheBodyStartUnmarked) {
  const SearchMatcher matcher({Sj("港")});
  // The word is found only in the title, so the excerpt is the first line with text: blank lines
  // and the link marker "[3]" are skipped, the tab is shown as a space, and nothing is marked.
  const auto hit = matcher.MatchPage(Sj("港の案内"), Sj("\r\n\t\r\n[3]乗り場\tの地図\r\n"));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->excerpt, Sj("乗り場 の地図"));
  EXPECT_TRUE(hit->marks.empty());
}

TEST(SearchWords, SplitAtHalfAndFullWidthSpaces) {
  EXPECT_EQ(SplitSearchWords(Sj("  灯台　港 \tフェリー　")),
            (std::vector<std::string>{Sj("灯台"), Sj("港"), Sj("フェリー")}));
  // The second byte of ＠ (81 97) or of a kanji is no space.
  EXPECT_EQ(SplitSearchWords(Sj("a＠b")), (std::vector<std::string>{Sj("a＠b")}));
  // Input made only of spaces gives no words at all, not one empty word.
  EXPECT_TRUE(SplitSearchWords(Sj("　 ")).empty());
}

TEST(SearchWords, ACharacterCp932CannotHoldIsReportedWhereItStands) {
  const TypedWords typed = WordsFromUtf8("灯台 😀港");
  EXPECT_FALSE(typed.ok);
  // The position given is a byte offset into the UTF-8 input: "灯台 " is 3 + 3 + 1 = 7 bytes. When
  // any character cannot be converted, no words are returned.
  EXPECT_EQ(typed.firstBad, std::string_view("灯台 ").size());
  EXPECT_TRUE(typed.words.empty());
  const TypedWords fine = WordsFromUtf8("灯台 港");
  EXPECT_TRUE(fine.ok);
  EXPECT_EQ(fine.words, (std::vector<std::string>{Sj("灯台"), Sj("港")}));
}

struct FoldCase {
  std::string_view text;    // UTF-8
  std::string_view folded;  // UTF-8
};

// Each case shows one folding rule: letters and digits become half-width lower case, half-width
// katakana and their voiced marks join into one full-width character, and half-width punctuation
// becomes full-width.
const FoldCase kFolds[] = {
    {"AbＣｄ０９", "abcd09"},
    {"ｶﾞｷﾞﾊﾟﾎﾟｳﾞ", "ガギパポヴ"},
    // ワ with a voiced mark has no CP932 character: the mark stays a mark.
    {"ﾜﾞﾝﾞ", "ワ゛ン゛"},
    {"ｱﾟ｡｢｣､･ｰ", "ア゜。「」、・ー"},
    {"ひらがなカタカナ漢字！", "ひらがなカタカナ漢字！"},
};

TEST(FoldText, FoldsEachCharacterToOne) {
  for (const auto& c : kFolds) EXPECT_EQ(FoldText(Sj(c.text)), Sj(c.folded)) << c.text;
  // A lead byte with nothing after it is no character, and no word.
  EXPECT_EQ(FoldText("a\x83"), "a");
  EXPECT_FALSE(SearchMatcher({"\x83"}).HasWords());
}

TEST(VisibleText, DropsTagsAndReadsEntities) {
  // An unknown entity and a '<' that opens no tag are kept as they are, and &nbsp; becomes a plain
  // space.
  EXPECT_EQ(VisibleText("<b>A</b> &amp;&#65;&#x42;&nbsp;&bogus; <3 a<b"), "A &AB &bogus; <3 a<b");
  // ShownText turns a tab and a control byte each into a single space, so the byte length stays
  // the same.
  EXPECT_EQ(ShownText("a\tb\x01"), "a b ");
}

}  // namespace
}  // namespace brisca::core
