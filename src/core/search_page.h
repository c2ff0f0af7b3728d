#pragma once

// The search results page, the search behind it, and the history entry that
// brings the results back.
//
// Link addresses on the results page, both routed by the view's link
// dispatch:
//   "now::" + id           a page of the book searched, when the search covered
//                          the book on screen only;
//   name + ".txt::" + id   page id of the registered book `name` (its file
//                          data/name.txt), when the search covered all
//                          registered books: the book list's own address,
//                          with the page after the "::".
// The contents page's link shows "目次", as its identifier is empty.
//
// History entry of the results (a value without ",", so a viewer that does
// not know it shows the book list for it):
//   "find:" + scope + ":" + words
//   scope  "*" for all registered books, else the name of the one book;
//   words  the words as typed, joined by one half-width space.
// In scope and words "%", ",", ":" and "*" are written as "%25", "%2C",
// "%3A" and "%2A". An entry that would not fit a history slot keeps as many
// whole words as fit.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/search.h"

namespace brisca::core {

// history/page while the results are on screen.
inline constexpr std::string_view kSearchResultsPage = "find";

// The results page lists this many pages at first, about a window's worth:
// laying out each line of Japanese text costs the view about as much as
// searching a megabyte, so a longer first page would take longer to show than
// the search took. A last line counts the rest and links to the whole list.
inline constexpr std::size_t kResultLinesShown = 20;
inline constexpr std::size_t kAllResultLines = static_cast<std::size_t>(-1);
// The link address of that last line.
inline constexpr std::string_view kShowAllResultsAddress = "findall::";

struct SearchQuery {
  std::vector<std::string> words;  // CP932, as typed
  bool allBooks = false;           // all registered books, or the one book below
  std::string bookName;            // CP932
  bool operator==(const SearchQuery&) const = default;
};

std::string SearchHistoryEntry(const SearchQuery& query);
// nullopt for an entry that names no search (or one without words).
std::optional<SearchQuery> ParseSearchHistoryEntry(std::string_view entry);

// The hits of one book.
struct BookResults {
  std::string bookName;  // CP932
  bool readable = true;  // false: the book's file could not be read
  std::vector<SearchHit> hits;
};

struct SearchResults {
  SearchQuery query;
  std::vector<BookResults> books;  // books with hits or unreadable, in list order
  std::size_t PageCount() const;
};

// Runs a search: over the registered books in list order when
// query.allBooks (each once, read from data/name.txt), else over the book at
// `book`. Nothing is shown to the user; a book that cannot be read is marked.
SearchResults RunSearch(const SearchQuery& query, const std::filesystem::path& book);

// The results page's bytes at text size step `size`: a heading with the words
// and the number of pages found, then per book its name and one line per
// page in book order: the identifier as a link, the title, the excerpt with
// the words in bold. Pages past the first `shownLines` are counted, not listed.
std::string SearchResultsPageHtml(const SearchResults& results, std::int64_t size,
                                  std::size_t shownLines = kAllResultLines);

// The results page at the settings' text size; records kSearchResultsPage as
// the page on screen.
std::string SearchResultsPage(const SearchResults& results,
                              std::size_t shownLines = kAllResultLines);

// SearchResultsPage written into the page file. False when the page file could
// not be written.
bool WriteSearchResultsPage(const SearchResults& results, std::size_t shownLines = kAllResultLines);

}  // namespace brisca::core
