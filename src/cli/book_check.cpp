#include "cli/book_check.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string_view>

#include "core/book.h"
#include "core/book_pages.h"
#include "core/book_reader.h"
#include "platform/cp932.h"

namespace brisca::cli {
namespace {

using core::HeadingIds;

constexpr std::string_view kHeadingMarker = "[#";

struct Link {
  std::uint64_t line;
  std::string target;
};

// A line holding "[#" and the body lines up to the next such line.
struct Segment {
  std::uint64_t line = 0;
  std::vector<std::string> ids;  // every identifier this line is a heading of
  std::uint64_t bodyLines = 0;
  std::vector<Link> links;
};

bool Holds(const Segment& segment, const std::string& id) {
  return std::find(segment.ids.begin(), segment.ids.end(), id) != segment.ids.end();
}

}  // namespace

std::vector<Finding> CheckBook(std::istream& book) {
  std::vector<Segment> segments;
  core::BookReader reader(book);
  std::string_view line;
  std::uint64_t number = 0;
  while (reader.Next(line)) {
    ++number;
    if (line.find(kHeadingMarker) != std::string_view::npos &&
        platform::Contains(line, kHeadingMarker)) {
      segments.push_back({number, core::HeadingIds(line), 0, {}});
      continue;
    }
    if (segments.empty()) continue;
    Segment& current = segments.back();
    ++current.bodyLines;
    if (const auto link = core::SplitLinkLine(line)) {
      current.links.push_back({number, std::string(link->target)});
    }
  }

  // Each page as the page scan finds it: its first heading, restarted by the
  // same heading right after a body, shown from the last restart.
  struct Page {
    std::size_t first;
    std::size_t shown;
  };
  std::map<std::string, Page> pages;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    for (const auto& id : segments[i].ids) {
      if (pages.count(id) != 0) continue;
      std::size_t shown = i;
      while (segments[shown].bodyLines > 0 && shown + 1 < segments.size() &&
             Holds(segments[shown + 1], id)) {
        ++shown;
      }
      pages[id] = {i, shown};
    }
  }

  std::vector<Finding> findings;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    for (const auto& id : segments[i].ids) {
      const Page& page = pages[id];
      if (i > page.shown) {
        findings.push_back(
            {Finding::Kind::HiddenHeading, segments[i].line, id, segments[page.first].line});
      }
    }
  }
  std::set<std::size_t> shownSegments;
  for (const auto& [id, page] : pages) shownSegments.insert(page.shown);
  for (std::size_t i : shownSegments) {
    for (const auto& link : segments[i].links) {
      if (pages.count(link.target) == 0) {
        findings.push_back({Finding::Kind::MissingTarget, link.line, link.target, 0});
      }
    }
  }

  std::set<std::string> reached;
  if (pages.count("") == 0) {
    findings.push_back({Finding::Kind::NoContents, 0, "", 0});
  } else {
    std::deque<std::string> queue{""};
    reached.insert("");
    while (!queue.empty()) {
      const std::string id = queue.front();
      queue.pop_front();
      for (const auto& link : segments[pages[id].shown].links) {
        if (pages.count(link.target) != 0 && reached.insert(link.target).second) {
          queue.push_back(link.target);
        }
      }
    }
  }
  for (const auto& [id, page] : pages) {
    if (reached.count(id) == 0) {
      findings.push_back({Finding::Kind::Unreached, segments[page.first].line, id, 0});
    }
  }
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return findings;
}

}  // namespace brisca::cli
