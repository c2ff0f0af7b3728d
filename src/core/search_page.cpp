/*
 * Stores a search as one history entry ("find:", the scope, ':', then the words) and reads it
 * back, runs a search over one book or every book named in the settings, and renders the results
 * as an HTML page. Scope and words are escaped so that ':' and a literal "*" book name cannot be
 * confused with the separators or the all-books scope. RunSearch gathers BookResults in book
 * order, and SearchResultsPageHtml lists them up to `shownLines` hits, ending with a link to show
 * the rest. SearchResultsPage also records the results page in the settings history before
 * rendering.
 */
#include "core/search_page.h"

#include <algorithm>
#include <fstream>

#include "core/book.h"
#include "core/book_list.h"
#include "core/page_html.h"
#include "core/settings.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/profile_file.h"

namespace brisca::core {
namespace {

constexpr std::string_view kEntryPrefix = "find:";
constexpr std::string_view kAllBooks = "*";
// History slots are read into buffers of 270 bytes.
constexpr std::size_t kMaxEntryBytes = 269;

std::string Cp932(std::string_view utf8) { return platform::Utf8ToCp932(utf8).text; }

// '%', ',', ':' and '*' are ASCII below 0x40: never the second byte of a
// character, so they are escaped byte by byte.
std::string EscapeEntryPart(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '%':
        out.append("%25");
        break;
      case ',':
        out.append("%2C");
        break;
      case ':':
        out.append("%3A");
        break;
      case '*':
        out.append("%2A");
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// The inverse of EscapeEntryPart: only the four uppercase codes are accepted, so "%2c", "%41" or a
// '%' with fewer than two bytes after it rejects the whole part.
std::optional<std::string> UnescapeEntryPart(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    const std::string_view code = text.substr(i + 1, 2);
    if (code == "25") {
      out.push_back('%');
    } else if (code == "2C") {
      out.push_back(',');
    } else if (code == "3A") {
      out.push_back(':');
    } else if (code == "2A") {
      out.push_back('*');
    } else {
      return std::nullopt;
    }
    i += 2;
  }
  return out;
}

std::string HitLink(const BookResults& book, const SearchQuery& query, const SearchHit& hit) {
  // All-book hits link as "<book>.txt::<id>", single-book hits as "now::<id>"; the contents page
  // has an empty identifier, so it gets a label instead.
  std::string href = query.allBooks ? book.bookName + ".txt::" : std::string("now::");
  href.append(hit.pageId);
  const std::string shown = hit.pageId.empty() ? Cp932("目次") : hit.pageId;
  return "<a href=\"" + EscapeHtml(href) + "\">" + EscapeHtml(shown) + "</a>";
}

// Relies on marks being in order and disjoint: excerpt "abcde" with one mark [1,3) gives
// "a<b>bc</b>de", each piece escaped on its own.
std::string MarkedExcerpt(const SearchHit& hit) {
  std::string out;
  std::size_t at = 0;
  for (const TextSpan& m : hit.marks) {
    out.append(EscapeHtml(std::string_view(hit.excerpt).substr(at, m.begin - at)));
    out.append("<b>")
        .append(EscapeHtml(std::string_view(hit.excerpt).substr(m.begin, m.end - m.begin)))
        .append("</b>");
    at = m.end;
  }
  out.append(EscapeHtml(std::string_view(hit.excerpt).substr(at)));
  return out;
}

}  // namespace

std::string SearchHistoryEntry(const SearchQuery& query) {
  std::string entry(kEntryPrefix);
  entry.append(query.allBooks ? std::string(kAllBooks) : EscapeEntryPart(query.bookName));
  entry.push_back(':');
  bool first = true;
  for (const std::string& word : query.words) {
    // The separating space goes in only after a word has been kept, so a skipped first word leaves
    // no leading space.
    std::string part = (first ? "" : " ") + EscapeEntryPart(word);
    // A word that would push the entry past the slot size is dropped, but later shorter words are
    // still tried.
    if (entry.size() + part.size() > kMaxEntryBytes) continue;
    entry.append(part);
    first = false;
  }
  return entry;
}

std::optional<SearchQuery> ParseSearchHistoryEntry(std::string_view entry) {
  if (entry.substr(0, kEntryPrefix.size()) != kEntryPrefix) return std::nullopt;
  entry.remove_prefix(kEntryPrefix.size());
  const std::size_t colon = entry.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  SearchQuery query;
  const std::string_view scope = entry.substr(0, colon);
  // An escaped "%2A" decodes to a book literally named "*", which stays apart from this all-books
  // scope.
  if (scope == kAllBooks) {
    query.allBooks = true;
  } else {
    auto name = UnescapeEntryPart(scope);
    if (!name || name->empty()) return std::nullopt;
    query.bookName = std::move(*name);
  }
  const auto words = UnescapeEntryPart(entry.substr(colon + 1));
  if (!words) return std::nullopt;
  // The words come back by splitting at spaces again; an entry with no words left is not a search.
  query.words = SplitSearchWords(*words);
  if (query.words.empty()) return std::nullopt;
  return query;
}

std::size_t SearchResults::PageCount() const {
  std::size_t count = 0;
  for (const BookResults& b : books) count += b.hits.size();
  return count;
}

SearchResults RunSearch(const SearchQuery& query, const std::filesystem::path& book) {
  SearchResults results;
  results.query = query;
  const SearchMatcher matcher(query.words);
  const auto searchOne = [&](const std::string& name,
                             const std::optional<std::filesystem::path>& path) {
    BookResults found;
    found.bookName = name;
    std::ifstream in;
    if (!path || !OpenBookForReading(*path, in)) {
      found.readable = false;
    } else {
      // A read error marks the book unreadable but keeps the hits found before it.
      found.readable = SearchBook(in, matcher, [&](SearchHit&& hit) {
                         found.hits.push_back(std::move(hit));
                       }) == SearchStatus::Done;
    }
    // Books that read without error and had no hits are left out of the results.
    if (!found.readable || !found.hits.empty()) results.books.push_back(std::move(found));
  };
  if (!query.allBooks) {
    searchOne(query.bookName, book);
    return results;
  }
  std::vector<std::string> names;
  {
    // The settings batch closes before any book is read.
    const platform::ProfileBatch settings(SettingsPath());
    names = ReadBookNames(settings);
  }
  std::vector<std::string> done;
  for (const std::string& name : names) {
    // Empty names and repeated names are searched once at most.
    if (name.empty() || std::find(done.begin(), done.end(), name) != done.end()) continue;
    done.push_back(name);
    searchOne(name, BookPathForName(name));
  }
  return results;
}

std::string SearchResultsPageHtml(const SearchResults& results, std::int64_t size,
                                  std::size_t shownLines) {
  std::string words;
  for (const std::string& w : results.query.words) {
    if (!words.empty()) words.append(kWideSpace);
    words.append(w);
  }
  const std::size_t count = results.PageCount();
  const std::string heading = Cp932("「") + EscapeHtml(words) + Cp932("」の検索結果：") +
                              IntToString(static_cast<std::int64_t>(count)) + Cp932("ページ");
  std::string lines;
  if (count == 0) lines.append(Cp932("見つかりませんでした。<br>")).append(kCrLf);
  std::size_t listed = 0;
  for (const BookResults& book : results.books) {
    // `listed` counts hits across all books. With shownLines 3 and two books of 2 hits each, the
    // first book lists 2, the second its heading and 1 hit, and the footer below reports 1 more
    // page.
    if (listed >= shownLines) break;
    lines.append("<b>").append(EscapeHtml(book.bookName)).append("</b><br>").append(kCrLf);
    // An unreadable book still gets its heading and a note, even when no page was found at all.
    if (!book.readable) {
      lines.append(kWideSpace).append(Cp932("このブックは読めませんでした。<br>")).append(kCrLf);
    }
    for (const SearchHit& hit : book.hits) {
      if (listed++ >= shownLines) break;
      lines.append(kWideSpace)
          .append(HitLink(book, results.query, hit))
          .append(kWideSpace)
          .append(EscapeHtml(hit.title))
          .append(kWideSpace)
          .append(MarkedExcerpt(hit))
          .append("<br>")
          .append(kCrLf);
    }
    lines.append("<br>").append(kCrLf);
  }
  if (count > shownLines) {
    lines.append(Cp932("ほかに"))
        .append(IntToString(static_cast<std::int64_t>(count - shownLines)))
        .append(Cp932("ページあります。"))
        .append(kWideSpace)
        .append("<a href=\"")
        .append(kShowAllResultsAddress)
        .append("\">")
        .append(Cp932("すべて表示"))
        .append("</a><br>")
        .append(kCrLf);
  }
  return GeneratedPage(size, heading, lines);
}

std::string SearchResultsPage(const SearchResults& results, std::size_t shownLines) {
  std::int64_t size = 0;
  {
    platform::ProfileBatch settings(SettingsPath());
    size = ReadTextSize(settings);
    // The results page is recorded as the current history page and committed before the HTML is
    // built.
    settings.WriteString(kSectionHistory, kKeyPage, kSearchResultsPage);
    settings.Commit();
  }
  return SearchResultsPageHtml(results, size, shownLines);
}

bool WriteSearchResultsPage(const SearchResults& results, std::size_t shownLines) {
  // True only when the page file was overwritten.
  return platform::OverwriteFile(PageFilePath(), SearchResultsPage(results, shownLines));
}

}  // namespace brisca::core
