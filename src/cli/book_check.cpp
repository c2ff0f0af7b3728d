#include "cli/book_check.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "core/book.h"
#include "core/book_reader.h"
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

 private:
  std::string m_bytes;
  std::vector<std::size_t> m_starts;
};

// Page numbers by identifier in an open-addressed table of page numbers.
class PageTable {
 public:
  explicit PageTable(const TextStore& ids) : m_ids(ids) {}

  std::uint32_t Find(std::string_view id) const {
    if (m_slots.empty()) return kNone;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = Hash(id) & mask;; i = (i + 1) & mask) {
      if (m_slots[i] == kNone) return kNone;
      if (m_ids.Get(m_slots[i]) == id) return m_slots[i];
    }
  }
  // `page` is the number its identifier has in the store.
  void Insert(std::uint32_t page) {
    if ((m_used + 1) * 4 > m_slots.size() * 3) Grow();
    Place(page);
    ++m_used;
  }

 private:
  static std::size_t Hash(std::string_view id) { return std::hash<std::string_view>{}(id); }
  void Place(std::uint32_t page) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = Hash(m_ids.Get(page)) & mask;
    while (m_slots[i] != kNone) i = (i + 1) & mask;
    m_slots[i] = page;
  }
  void Grow() {
    std::vector<std::uint32_t> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, kNone);
    for (const std::uint32_t page : old) {
      if (page != kNone) Place(page);
    }
  }

  const TextStore& m_ids;
  std::vector<std::uint32_t> m_slots;
  std::size_t m_used = 0;
};

struct Page {
  std::uint64_t firstLine = 0;  // where its first heading stands
  // The links of the part of the book the page shows: [linkBegin, linkEnd).
  std::uint32_t linkBegin = 0;
  std::uint32_t linkEnd = 0;
};

struct Link {
  std::uint64_t line = 0;
  std::uint32_t target = 0;  // in the target store
};

}  // namespace

// One pass in the manner of the page scan run for every page at once: the
// pages open at a heading line share the body that follows; the next heading
// line ends them, except those it names again after a body (a restart, which
// shows the later part instead). Only the links of a part some page shows are
// kept, so memory follows the number of pages, not the size of the book.
std::vector<Finding> CheckBook(std::istream& book) {
  TextStore ids;  // page i's identifier is ids.Get(i)
  PageTable table(ids);
  std::vector<Page> pages;
  TextStore targets;
  std::vector<Link> links;  // the links of shown parts, in book order
  std::vector<Finding> findings;

  std::vector<std::uint32_t> open;  // the pages the current part belongs to
  std::vector<Link> partLinks;      // its links, targets in partTargets
  TextStore partTargets;
  std::uint64_t partBodyLines = 0;

  const auto endPages = [&](const std::vector<std::uint32_t>& ended) {
    if (ended.empty()) return;
    const auto begin = static_cast<std::uint32_t>(links.size());
    for (std::size_t i = 0; i < partLinks.size(); ++i) {
      links.push_back({partLinks[i].line, targets.Add(partTargets.Get(partLinks[i].target))});
    }
    const auto end = static_cast<std::uint32_t>(links.size());
    for (const std::uint32_t page : ended) {
      pages[page].linkBegin = begin;
      pages[page].linkEnd = end;
    }
  };

  core::BookReader reader(book);
  std::string_view line;
  std::uint64_t number = 0;
  std::vector<std::uint32_t> ended;
  std::vector<std::uint32_t> next;
  while (reader.Next(line)) {
    ++number;
    // Byte tests first: '#' and ']' are rare in book text, while '[' is the
    // second byte of the common "ー". A line without the byte cannot hold
    // the marker on a character boundary either.
    if (line.find('#') == std::string_view::npos || !platform::Contains(line, kHeadingMarker)) {
      if (open.empty()) continue;
      ++partBodyLines;
      if (line.find(']') == std::string_view::npos) continue;
      if (const auto link = core::SplitLinkLine(line)) {
        partLinks.push_back({number, partTargets.Add(link->target)});
      }
      continue;
    }
    const std::vector<std::string> lineIds = core::HeadingIds(line);
    ended.clear();
    next.clear();
    for (const std::uint32_t page : open) {
      const bool named = std::find(lineIds.begin(), lineIds.end(), ids.Get(page)) != lineIds.end();
      (partBodyLines > 0 && named ? next : ended).push_back(page);
    }
    endPages(ended);
    for (const auto& id : lineIds) {
      const std::uint32_t page = table.Find(id);
      if (page == kNone) {
        const std::uint32_t fresh = ids.Add(id);
        pages.push_back({number, 0, 0});
        table.Insert(fresh);
        next.push_back(fresh);
      } else if (std::find(next.begin(), next.end(), page) == next.end()) {
        findings.push_back({Finding::Kind::HiddenHeading, number, id, pages[page].firstLine});
      }
    }
    open.swap(next);
    partLinks.clear();
    partTargets = TextStore();
    partBodyLines = 0;
  }
  endPages(open);

  std::vector<std::uint32_t> linkPage(links.size(), kNone);
  for (std::size_t i = 0; i < links.size(); ++i) {
    const std::string_view target = targets.Get(links[i].target);
    linkPage[i] = table.Find(target);
    if (linkPage[i] == kNone) {
      findings.push_back({Finding::Kind::MissingTarget, links[i].line, std::string(target), 0});
    }
  }

  std::vector<bool> reached(pages.size(), false);
  const std::uint32_t contents = table.Find("");
  if (contents == kNone) {
    findings.push_back({Finding::Kind::NoContents, 0, "", 0});
  } else {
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
  std::vector<std::uint32_t> unreached;
  for (std::uint32_t page = 0; page < pages.size(); ++page) {
    if (!reached[page]) unreached.push_back(page);
  }
  // Pages of one heading line come in the order of their identifiers' bytes.
  std::sort(unreached.begin(), unreached.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (pages[a].firstLine != pages[b].firstLine) return pages[a].firstLine < pages[b].firstLine;
    return ids.Get(a) < ids.Get(b);
  });
  for (const std::uint32_t page : unreached) {
    findings.push_back(
        {Finding::Kind::Unreached, pages[page].firstLine, std::string(ids.Get(page)), 0});
  }
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return findings;
}

}  // namespace brisca::cli
