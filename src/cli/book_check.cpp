#include "cli/book_check.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "core/book.h"
#include "core/book_reader.h"
#include "platform/char_scan.h"
#include "platform/cp932.h"

namespace brisca::cli {
namespace {

constexpr std::string_view kHeadingMarker = "[#";
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Texts kept end to end in one buffer, each named by where it starts: a large
// book's identifiers and link targets cost their bytes and little more.
class TextStore {
 public:
  std::uint32_t Add(std::string_view text) {
    m_starts.push_back(m_bytes.size());
    m_bytes.append(text);
    return static_cast<std::uint32_t>(m_starts.size() - 1);
  }
  std::string_view Get(std::uint32_t i) const {
    const std::size_t end = i + 1 < m_starts.size() ? m_starts[i + 1] : m_bytes.size();
    return std::string_view(m_bytes).substr(m_starts[i], end - m_starts[i]);
  }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(m_starts.size()); }
  // Drops the texts from `i` on.
  void Truncate(std::uint32_t i) {
    if (i >= m_starts.size()) return;
    m_bytes.resize(m_starts[i]);
    m_starts.resize(i);
  }

 private:
  std::string m_bytes;
  std::vector<std::size_t> m_starts;
};

// Page numbers by identifier in an open-addressed table. Each slot keeps its
// identifier's hash, so a probe compares texts only when the hashes agree
// and growing never reads the texts again.
class PageTable {
 public:
  explicit PageTable(const TextStore& ids) : m_ids(ids) {}

  std::uint32_t Find(std::string_view id) const {
    if (m_slots.empty()) return kNone;
    const std::uint32_t hash = Hash(id);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = m_slots[i];
      if (slot.page == kNone) return kNone;
      if (slot.hash == hash && m_ids.Get(slot.page) == id) return slot.page;
    }
  }
  // `page` is the number its identifier has in the store.
  void Insert(std::uint32_t page) {
    if ((m_used + 1) * 4 > m_slots.size() * 3) Grow();
    Place({page, Hash(m_ids.Get(page))});
    ++m_used;
  }

 private:
  struct Slot {
    std::uint32_t page = kNone;
    std::uint32_t hash = 0;
  };
  static std::uint32_t Hash(std::string_view id) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(id));
  }
  void Place(Slot slot) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (m_slots[i].page != kNone) i = (i + 1) & mask;
    m_slots[i] = slot;
  }
  void Grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    for (const Slot& slot : old) {
      if (slot.page != kNone) Place(slot);
    }
  }

  const TextStore& m_ids;
  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
};

struct Page {
  std::uint64_t firstLine = 0;  // where its first heading stands
  // The links of the part of the book the page shows: [linkBegin, linkEnd).
  std::uint32_t linkBegin = 0;
  std::uint32_t linkEnd = 0;
};

}  // namespace

// One pass in the manner of the page scan run for every page at once: the
// pages open at a heading line share the body that follows; the next heading
// line ends them, except those it names again after a body (a restart, which
// shows the later part instead). Only the links of a part some page shows are
// kept, so memory follows the number of pages, not the size of the book.
// Chunks of lines are searched as a whole for the few lines that matter, a
// heading or a link, and line ends are counted only up to those lines.
std::vector<Finding> CheckBook(std::istream& book, std::size_t chunkBytes) {
  TextStore ids;  // page i's identifier is ids.Get(i)
  PageTable table(ids);
  std::vector<Page> pages;
  TextStore targets;
  // The links of shown parts in book order: link i stands on line links[i]
  // and names targets.Get(i).
  std::vector<std::uint64_t> links;
  std::vector<Finding> findings;

  std::vector<std::uint32_t> open;  // the pages the current part belongs to
  // The current part's links are links[partBegin...]; they are dropped when
  // no page shows the part.
  auto partBegin = static_cast<std::uint32_t>(0);
  std::uint64_t lastHeading = 0;  // the line of the last heading; 0 before the first

  const auto endPart = [&](const std::vector<std::uint32_t>& ended) {
    if (ended.empty()) {
      links.resize(partBegin);
      targets.Truncate(partBegin);
      return;
    }
    const auto end = static_cast<std::uint32_t>(links.size());
    for (const std::uint32_t page : ended) {
      pages[page].linkBegin = partBegin;
      pages[page].linkEnd = end;
    }
    partBegin = end;
  };

  std::vector<std::uint32_t> ended;
  std::vector<std::uint32_t> next;
  std::vector<std::string_view> lineIds;
  const auto onHeading = [&](std::string_view line, std::uint64_t number) {
    core::HeadingIdViews(line, lineIds);
    const bool afterBody = number > lastHeading + 1;
    ended.clear();
    next.clear();
    for (const std::uint32_t page : open) {
      const bool named = std::find(lineIds.begin(), lineIds.end(), ids.Get(page)) != lineIds.end();
      (afterBody && named ? next : ended).push_back(page);
    }
    endPart(ended);
    for (const auto& id : lineIds) {
      const std::uint32_t page = table.Find(id);
      if (page == kNone) {
        const std::uint32_t fresh = ids.Add(id);
        pages.push_back({number, 0, 0});
        table.Insert(fresh);
        next.push_back(fresh);
      } else if (std::find(next.begin(), next.end(), page) == next.end()) {
        findings.push_back(
            {Finding::Kind::HiddenHeading, number, std::string(id), pages[page].firstLine});
      }
    }
    open.swap(next);
    lastHeading = number;
  };

  core::BookReader reader(book, chunkBytes);
  std::string_view lines;
  std::vector<std::uint32_t> marks;
  std::vector<std::uint32_t> marksLineEnds;
  std::uint64_t chunkLine = 0;  // the LFs before the chunk
  while (reader.NextLines(lines)) {
    const char* const begin = lines.data();
    const char* const end = begin + lines.size();
    // A line matters when it is a heading, or a link line of an open page:
    // either holds a "#" or a "]" that starts a character.
    marks.clear();
    marksLineEnds.clear();
    const std::size_t chunkLineEnds =
        platform::FindCharacters(begin, end, "]#", marks, &marksLineEnds);
    const char* p = begin;  // the start of the first line not yet looked at
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const char* at = begin + marks[i];
      if (at < p || (*at == ']' && open.empty())) continue;
      const char* lineStart = p;
      if (const void* before = memrchr(p, '\n', static_cast<std::size_t>(at - p))) {
        lineStart = static_cast<const char*>(before) + 1;
      }
      const auto* lineEnd =
          static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      std::string_view line(lineStart,
                            static_cast<std::size_t>((lineEnd ? lineEnd : end) - lineStart));
      // CR LF ends a line; a last line without LF keeps its CR.
      if (lineEnd != nullptr && !line.empty() && line.back() == '\r') line.remove_suffix(1);
      p = lineEnd != nullptr ? lineEnd + 1 : end;
      const std::uint64_t number = chunkLine + marksLineEnds[i] + 1;
      // A heading's "#" starts a character, so it is among the marks.
      bool hash = false;
      for (std::size_t j = i; j < marks.size() && begin + marks[j] < p && !hash; ++j) {
        hash = begin[marks[j]] == '#';
      }
      if (hash && platform::Contains(line, kHeadingMarker)) {
        onHeading(line, number);
      } else if (!open.empty()) {
        if (const auto link = core::SplitLinkLine(line)) {
          links.push_back(number);
          targets.Add(link->target);
        }
      }
    }
    chunkLine += chunkLineEnds;
  }
  endPart(open);

  std::vector<std::uint32_t> linkPage(links.size(), kNone);
  std::vector<std::uint32_t> missing;  // links to pages the book does not have
  for (std::size_t i = 0; i < links.size(); ++i) {
    linkPage[i] = table.Find(targets.Get(static_cast<std::uint32_t>(i)));
    if (linkPage[i] == kNone) missing.push_back(static_cast<std::uint32_t>(i));
  }

  std::vector<bool> reached(pages.size(), false);
  const std::uint32_t contents = table.Find("");
  if (contents != kNone) {
    std::vector<std::uint32_t> queue{contents};
    reached[contents] = true;
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const Page& page = pages[queue[q]];
      for (std::uint32_t i = page.linkBegin; i < page.linkEnd; ++i) {
        const std::uint32_t to = linkPage[i];
        if (to != kNone && !reached[to]) {
          reached[to] = true;
          queue.push_back(to);
        }
      }
    }
  }
  // Pages are numbered in the order their first headings stand; those of one
  // heading line come in the order of their identifiers' bytes.
  std::vector<std::uint32_t> unreached;
  for (std::uint32_t page = 0; page < pages.size(); ++page) {
    if (!reached[page]) unreached.push_back(page);
  }
  // Listed in page order they are mostly in order already: sorted only when not.
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    if (pages[a].firstLine != pages[b].firstLine) return pages[a].firstLine < pages[b].firstLine;
    return ids.Get(a) < ids.Get(b);
  };
  if (!std::is_sorted(unreached.begin(), unreached.end(), before)) {
    std::sort(unreached.begin(), unreached.end(), before);
  }

  // Each kind of finding comes in line order: merged, the earlier kind first
  // on one line, they need no sort and no second copy.
  std::vector<Finding> sorted;
  sorted.reserve(findings.size() + missing.size() + unreached.size() + 1);
  if (contents == kNone) sorted.push_back({Finding::Kind::NoContents, 0, "", 0});
  std::size_t h = 0;
  std::size_t m = 0;
  std::size_t u = 0;
  constexpr std::uint64_t kAfterAll = UINT64_MAX;
  for (;;) {
    const std::uint64_t hiddenLine = h < findings.size() ? findings[h].line : kAfterAll;
    const std::uint64_t missingLine = m < missing.size() ? links[missing[m]] : kAfterAll;
    const std::uint64_t unreachedLine =
        u < unreached.size() ? pages[unreached[u]].firstLine : kAfterAll;
    if (hiddenLine == kAfterAll && missingLine == kAfterAll && unreachedLine == kAfterAll) break;
    if (hiddenLine <= missingLine && hiddenLine <= unreachedLine) {
      sorted.push_back(std::move(findings[h++]));
    } else if (missingLine <= unreachedLine) {
      sorted.push_back(
          {Finding::Kind::MissingTarget, missingLine, std::string(targets.Get(missing[m++])), 0});
    } else {
      sorted.push_back(
          {Finding::Kind::Unreached, unreachedLine, std::string(ids.Get(unreached[u++])), 0});
    }
  }
  return sorted;
}

}  // namespace brisca::cli
