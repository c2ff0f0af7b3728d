#pragma once

// Every page of a book in one pass. Each page is what the page scan would
// find for its identifier, so walking a large book once gives the same pages
// as looking each one up, in time linear in the book's size.

#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "core/book.h"

namespace brisca::core {

struct AllPagesSink {
  // One or more pages (re)start at this heading line; what was collected for
  // the pages still open is to be discarded.
  std::function<void(std::string_view title)> onHeading;
  // A body line of the open pages; `firstAfterHeading` as in the page scan.
  std::function<void(std::string_view line, bool firstAfterHeading)> onBodyLine;
  // The pages `ids` are complete: what was collected since the last
  // onHeading is their content. Each identifier is reported once.
  std::function<void(const std::vector<std::string>& ids)> onPagesDone;
};

// Walks the book once. False when reading failed.
bool ScanAllPages(std::istream& in, const AllPagesSink& sink);

// The identifiers of every page in the order their pages start in the book,
// found without looking at body lines. False when reading failed.
bool ListPageIds(std::istream& in, std::vector<std::string>& ids);

}  // namespace brisca::core
