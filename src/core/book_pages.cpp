#include "core/book_pages.h"

#include <algorithm>
#include <unordered_set>

#include "core/book.h"
#include "core/book_reader.h"
#include "platform/cp932.h"

namespace brisca::core {
namespace {

constexpr std::string_view kHeadingMarker = "[#";

bool HasHeadingMarker(std::string_view line) {
  return line.find(kHeadingMarker) != std::string_view::npos &&
         platform::Contains(line, kHeadingMarker);
}

bool Holds(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// The page scan, run for every identifier at once. The pages open at any
// moment all started at the same heading line, so they share one content:
// a "[#" line ends every open page except those it restarts (a heading of
// the same page that does not directly follow its heading), and starts the
// pages it names that never started before.
bool ScanAllPages(std::istream& in, const AllPagesSink& sink) {
  BookReader reader(in);
  std::unordered_set<std::string> started;
  std::vector<std::string> open;
  bool firstAfterHeading = false;
  std::string_view line;
  while (reader.Next(line)) {
    if (!HasHeadingMarker(line)) {
      if (!open.empty() && sink.onBodyLine) sink.onBodyLine(line, firstAfterHeading);
      firstAfterHeading = false;
      continue;
    }
    const std::vector<std::string> ids = HeadingIds(line);
    std::vector<std::string> ended;
    std::vector<std::string> next;
    for (auto& id : open) {
      if (!firstAfterHeading && Holds(ids, id)) {
        next.push_back(std::move(id));
      } else {
        ended.push_back(std::move(id));
      }
    }
    if (!ended.empty() && sink.onPagesDone) sink.onPagesDone(ended);
    for (const auto& id : ids) {
      if (started.insert(id).second) next.push_back(id);
    }
    open = std::move(next);
    firstAfterHeading = !open.empty();
    if (!open.empty() && sink.onHeading) sink.onHeading(HeadingTitle(line));
  }
  if (!open.empty() && sink.onPagesDone) sink.onPagesDone(open);
  return !reader.ReadError();
}

bool ListPageIds(std::istream& in, std::vector<std::string>& ids) {
  BookReader reader(in);
  std::unordered_set<std::string> seen;
  std::string_view line;
  while (reader.NextContaining(kHeadingMarker, line)) {
    if (!platform::Contains(line, kHeadingMarker)) continue;
    for (auto& id : HeadingIds(line)) {
      if (seen.insert(id).second) ids.push_back(std::move(id));
    }
  }
  return !reader.ReadError();
}

}  // namespace brisca::core
