#pragma once

// Full-text search in books. A page's searchable text is what the reader sees
// of it: its title and its body lines, markup tags skipped (a word split by a
// tag still matches), entities read as the characters they stand for, link
// lines by their label only, never the heading's identifier. Every word must
// occur in the page, compared in folded form (see text_fold.h), each within
// one line. A book is searched in one streaming pass; memory follows the
// largest page, not the book.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/visible_text.h"

namespace brisca::core {

// The words of a search text (CP932): split at half-width and full-width
// spaces (tabs and line breaks as well); empty words dropped.
std::vector<std::string> SplitSearchWords(std::string_view cp932);

// The words of a search typed as UTF-8. When a character has no CP932 form,
// `ok` is false and `firstBad` is its byte offset in the typed text, so that
// a dialog can select it; no words are given then.
struct TypedWords {
  std::vector<std::string> words;  // CP932
  bool ok = true;
  std::size_t firstBad = std::string_view::npos;
};
TypedWords WordsFromUtf8(std::string_view utf8);

// A run of bytes of an excerpt.
struct TextSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// A page that holds every word.
struct SearchHit {
  std::string pageId;           // CP932; empty for the contents page
  std::string title;            // the visible title, control characters as spaces
  std::string excerpt;          // visible text around the first hit in the body, "…" where cut
  std::vector<TextSpan> marks;  // where the words stand in the excerpt, in order, disjoint
};

// Matches the words against pages. Built once per search.
class SearchMatcher {
 public:
  // `words` as typed (CP932); words that fold to nothing are dropped.
  explicit SearchMatcher(const std::vector<std::string>& words);

  // False when no word is left: such a search finds nothing.
  bool HasWords() const { return !m_words.empty(); }

  // Whether the page (its raw title and raw body: lines with their line ends
  // as the book holds them) holds every word; the hit without its identifier
  // when it does.
  std::optional<SearchHit> MatchPage(std::string_view title, std::string_view body) const;

  // A quick test on raw bytes: false only when the bytes cannot hold every
  // word, so a page that fails it needs no closer look.
  bool MayMatch(std::string_view raw) const;

 private:
  struct Word {
    std::string folded;
    // Raw forms of one character of the word, any of which a page holding
    // the word must contain; empty when no character gives such a test.
    std::vector<std::string> anchorForms;
    // Every character of the word has one raw form, itself: the word is
    // found in visible text as it stands, without folding it.
    bool plain = false;
    // The longest run of such characters: visible text holding the word
    // holds the run as it stands.
    std::string plainRun;
    std::size_t plainRunAt = 0;  // where the run stands in `folded`
    // Raw forms of the folded character right after the run (or, for a run
    // that ends the word, right before it): visible text holding the word
    // holds one of them there. Empty when the run is the whole word or the
    // character gives no such test.
    std::vector<std::string> besideRunForms;
    bool besideRunIsAfter = true;
    // Where its anchor forms stand in m_siftForms.
    std::vector<std::size_t> siftIndex;
  };
  struct LineHits;
  // False when the word cannot stand in the visible text: its plain run, or
  // else its anchor, is not in it.
  static bool MayHold(const Word& w, std::string_view visible);
  // Whether the word stands in the visible text in folded form, folding only
  // the text around each place where its plain run stands. `folded` is scratch.
  static bool FindNearRuns(const Word& w, std::string_view visible, std::string& folded);
  // Whether the character beside the plain run found at `at` in visible text
  // can fold to the word's character there.
  static bool BesideRunMayHold(const Word& w, std::string_view visible, std::size_t at);
  // Looks for the words in one line of visible text; words found already
  // only when `needAny` (the line's own hits matter), and only the words
  // `mayHold` marks when given. `folded` is scratch.
  void FindInLine(std::string_view visible, bool needAny, LineHits& hits, std::string& folded,
                  const std::vector<char>* mayHold = nullptr) const;
  void BuildExcerpt(std::string_view line, SearchHit& hit) const;

  std::vector<Word> m_words;
  // Every anchor form of every word, when each word has some: a body line
  // holding none of them cannot hold a word.
  std::vector<std::string> m_siftForms;
};

enum class SearchStatus { Done, ReadError };

// Searches a book in one pass and calls `onHit` for every page that holds all
// words, in the order the pages stand in the book. Pages are the pages the
// viewer shows: the first heading of an identifier, restarted by the same
// heading right after a body; later headings of a shown identifier are never
// reached and never found.
SearchStatus SearchBook(std::istream& book, const SearchMatcher& matcher,
                        const std::function<void(SearchHit&&)>& onHit);

// The visible titles of the pages `ids` of a book, as the viewer shows them;
// pages the book lacks are left out. One pass over the book.
std::vector<std::pair<std::string, std::string>> ReadPageTitles(
    std::istream& book, const std::vector<std::string>& ids);

}  // namespace brisca::core
