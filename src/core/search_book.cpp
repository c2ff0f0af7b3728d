// The page walk behind SearchBook and ReadPageTitles: a book read block by
// block, each block a heading line with its body, and every identifier
// resolved to the page the viewer shows for it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "core/book.h"
#include "core/book_reader.h"
#include "core/search.h"
#include "platform/cp932.h"

namespace brisca::core {
namespace {

constexpr std::string_view kHeadingMarker = "[#";

// Identifiers whose page has ended. Most are short: up to 7 bytes they are
// kept as one number (bytes and length) in an open-addressed table, which
// costs no allocation per page; longer ones as strings.
class EndedIds {
 public:
  bool Contains(std::string_view id) const {
    if (id.size() > 7) return m_long.count(std::string(id)) > 0;
    if (m_slots.empty()) return false;
    const std::uint64_t key = Pack(id);
    for (std::size_t i = Slot(key);; i = (i + 1) & (m_slots.size() - 1)) {
      if (m_slots[i] == key) return true;
      if (m_slots[i] == kEmpty) return false;
    }
  }
  void Insert(std::string_view id) {
    if (id.size() > 7) {
      m_long.emplace(id);
      return;
    }
    if ((m_used + 1) * 2 > m_slots.size()) Grow();
    if (Place(Pack(id))) ++m_used;
  }

 private:
  // A packed identifier never has all bits set: its top byte is its length.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  static std::uint64_t Pack(std::string_view id) {
    std::uint64_t packed = id.size();
    for (const char c : id) packed = (packed << 8) | static_cast<unsigned char>(c);
    return packed;
  }
  std::size_t Slot(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_slots.size() - 1);
  }
  bool Place(std::uint64_t key) {
    for (std::size_t i = Slot(key);; i = (i + 1) & (m_slots.size() - 1)) {
      if (m_slots[i] == key) return false;
      if (m_slots[i] == kEmpty) {
        m_slots[i] = key;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<std::uint64_t> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, kEmpty);
    for (const std::uint64_t key : old) {
      if (key != kEmpty) Place(key);
    }
  }

  std::vector<std::uint64_t> m_slots;
  std::size_t m_used = 0;
  std::unordered_set<std::string> m_long;
};

// A heading line with the body lines up to the next heading.
struct Section {
  std::string_view heading;
  std::string_view title;
  std::string_view body;  // lines with their line ends as the book holds them
};

// Calls `look(section, ids)` once for every section that shows a page, with
// the identifiers it may show, and `found(id, result)` once for every page,
// with what `look` said of the section that shows it. The page scan's rules
// decide which section that is: an identifier's first heading starts its
// page; the same heading again right after a body starts it anew; once its
// page has ended, later headings of the identifier are never reached. Pages
// come in the order of the sections that show them. A section's result is
// taken while the block is at hand, as the next block may move the buffer.
template <class Result, class Look, class Found>
SearchStatus WalkPages(std::istream& in, Look look, Found found) {
  BookReader reader(in);
  EndedIds ended;
  std::vector<std::string> open;  // identifiers the last section shows, in line order
  bool openHasBody = false;
  Result openResult{};
  std::vector<std::string_view> ids;  // of the heading at hand
  std::string_view block;
  while (reader.NextBlock(kHeadingMarker, block)) {
    const std::size_t nl = block.find('\n');
    Section s;
    s.heading = block.substr(0, nl);
    if (nl != std::string_view::npos) {
      if (!s.heading.empty() && s.heading.back() == '\r') s.heading.remove_suffix(1);
      s.body = block.substr(nl + 1);
    }
    // Lines before the first heading belong to no page.
    if (!platform::Contains(s.heading, kHeadingMarker)) continue;
    HeadingIdViews(s.heading, ids);
    for (const std::string& id : open) {
      // Right after the heading line any heading ends the page; later on,
      // its own heading starts it anew.
      if (openHasBody && std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
      ended.Insert(id);
      found(id, openResult);
    }
    open.clear();
    for (const std::string_view id : ids) {
      if (!ended.Contains(id)) open.emplace_back(id);
    }
    openHasBody = !s.body.empty();
    openResult = Result{};
    if (!open.empty()) {
      const std::size_t close = platform::Find(s.heading, "]");
      s.title = close == platform::kNpos ? std::string_view{} : s.heading.substr(close + 1);
      openResult = look(s, open);
    }
  }
  for (const std::string& id : open) found(id, openResult);
  return reader.ReadError() ? SearchStatus::ReadError : SearchStatus::Done;
}

}  // namespace

SearchStatus SearchBook(std::istream& book, const SearchMatcher& matcher,
                        const std::function<void(SearchHit&&)>& onHit) {
  if (!matcher.HasWords()) return SearchStatus::Done;
  return WalkPages<std::optional<SearchHit>>(
      book,
      [&](const Section& s, const std::vector<std::string>&) -> std::optional<SearchHit> {
        // The raw test first: most pages of a large book end here.
        const std::string_view whole(
            s.heading.data(),
            static_cast<std::size_t>(s.body.data() + s.body.size() - s.heading.data()));
        if (!matcher.MayMatch(s.body.empty() ? s.heading : whole)) return std::nullopt;
        return matcher.MatchPage(s.title, s.body);
      },
      [&](const std::string& id, std::optional<SearchHit>& hit) {
        if (!hit) return;
        // A heading line naming several pages shares its hit among them.
        SearchHit copy = *hit;
        copy.pageId = id;
        onHit(std::move(copy));
      });
}

std::vector<std::pair<std::string, std::string>> ReadPageTitles(
    std::istream& book, const std::vector<std::string>& ids) {
  const std::unordered_set<std::string> wanted(ids.begin(), ids.end());
  std::vector<std::pair<std::string, std::string>> titles;
  WalkPages<std::optional<std::string>>(
      book,
      [&](const Section& s, const std::vector<std::string>& open) -> std::optional<std::string> {
        const bool any = std::any_of(open.begin(), open.end(),
                                     [&](const std::string& id) { return wanted.count(id) > 0; });
        if (!any) return std::nullopt;
        return ShownText(s.title);
      },
      [&](const std::string& id, std::optional<std::string>& title) {
        if (title && wanted.count(id) > 0) titles.emplace_back(id, *title);
      });
  return titles;
}

}  // namespace brisca::core
