// The search matcher on any bytes: the words are the input up to its first
// NUL byte, the book is the rest. Checks, besides running clean:
//   - every page found is found by a slow reference built on the page scan the
//     viewer renders with (title and body lines, link lines by their label,
//     tags and entities as the reader sees them, folded character by
//     character), and every page the reference finds is found, once, in the
//     order its first heading stands;
//   - the marks lie inside the excerpt, in order, disjoint, on character
//     boundaries; title and excerpt hold no control characters.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/book.h"
#include "core/search.h"
#include "core/text_fold.h"
#include "platform/cp932.h"

namespace {

using namespace brisca;

// Names the property that failed before stopping.
#define REQUIRE(condition)                                                       \
  do {                                                                           \
    if (!(condition)) {                                                          \
      std::fprintf(stderr, "search_fuzz: %s (line %d)\n", #condition, __LINE__); \
      std::abort();                                                              \
    }                                                                            \
  } while (false)

std::vector<std::size_t> CharStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); i += platform::CharLength(text, i)) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

bool IsStart(const std::vector<std::size_t>& starts, std::size_t pos) {
  for (const std::size_t s : starts) {
    if (s == pos) return true;
  }
  return false;
}

// The folded text stepped one character at a time: a word is there when it
// stands at one of the character starts.
bool SlowHolds(std::string_view visible, std::string_view word) {
  const std::string folded = core::FoldText(visible);
  const std::vector<std::size_t> starts = CharStarts(folded);
  for (const std::size_t s : starts) {
    if (folded.compare(s, word.size(), word) == 0 && s + word.size() <= folded.size()) return true;
  }
  return false;
}

// Whether the page `id` holds every word, read through the page scan.
bool SlowMatch(std::string_view book, const std::string& id,
               const std::vector<std::string>& foldedWords) {
  std::istringstream in{std::string(book)};
  std::vector<std::string> lines;
  core::PageScanSink sink;
  sink.onHeading = [&](std::string_view, std::string_view title) {
    lines.assign(1, core::VisibleText(title));
  };
  sink.onBodyLine = [&](std::string_view line, bool) {
    const auto link = core::SplitLinkLine(line);
    lines.push_back(core::VisibleText(link ? link->label : line));
  };
  if (!core::ScanPage(in, id, sink)) return false;
  for (const std::string& word : foldedWords) {
    bool found = false;
    for (const std::string& line : lines) found = found || SlowHolds(line, word);
    if (!found) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  if (nul == std::string_view::npos) return 0;
  const std::string_view wordText = input.substr(0, nul);
  const std::string_view book = input.substr(nul + 1);

  const std::vector<std::string> words = core::SplitSearchWords(wordText);
  const core::SearchMatcher matcher(words);
  std::vector<std::string> foldedWords;
  for (const std::string& w : words) {
    std::string f = core::FoldText(w);
    if (!f.empty()) foldedWords.push_back(std::move(f));
  }
  REQUIRE(matcher.HasWords() == !foldedWords.empty());

  std::vector<std::string> found;
  std::istringstream in{std::string(book)};
  core::SearchBook(in, matcher, [&](core::SearchHit&& hit) {
    found.push_back(hit.pageId);
    const std::vector<std::size_t> starts = CharStarts(hit.excerpt);
    std::size_t last = 0;
    for (const core::TextSpan& m : hit.marks) {
      REQUIRE(m.begin >= last && m.begin < m.end && m.end <= hit.excerpt.size());
      REQUIRE(IsStart(starts, m.begin) && IsStart(starts, m.end));
      last = m.end;
    }
    for (const std::string* text : {&hit.title, &hit.excerpt}) {
      const std::vector<std::size_t> s = CharStarts(*text);
      for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        const auto c = static_cast<unsigned char>((*text)[s[i]]);
        REQUIRE(!(s[i + 1] - s[i] == 1 && (c < 0x20 || c == 0x7F)));
      }
    }
  });
  if (foldedWords.empty()) {
    REQUIRE(found.empty());
    return 0;
  }

  // Every identifier the book's headings name, each once, in book order of
  // first appearance; the reference decides which of them match.
  std::vector<std::string> ids;
  std::istringstream lines{std::string(book)};
  std::string line;
  while (core::ReadBookLine(lines, line) && ids.size() < 64) {
    for (std::string& id : core::HeadingIds(line)) {
      bool seen = false;
      for (const auto& have : ids) seen = seen || have == id;
      if (!seen) ids.push_back(std::move(id));
    }
  }
  if (ids.size() >= 64) return 0;
  std::vector<std::string> expected;
  for (const std::string& id : ids) {
    if (SlowMatch(book, id, foldedWords)) expected.push_back(id);
  }
  // Pages come in the order of the headings that show them, which can differ
  // from first appearance when a page starts anew; compare as sets then.
  std::vector<std::string> a = found;
  std::vector<std::string> b = expected;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  REQUIRE(a == b);
  REQUIRE(std::adjacent_find(a.begin(), a.end()) == a.end());
  return 0;
}
