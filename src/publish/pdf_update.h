#pragma once

// What a PDF writer without internal links and outlines leaves out, added as
// an incremental update: the original bytes stay as they are, and new objects
// (named destinations, link annotations, the outline), new versions of the
// catalog and of the pages that get links, and a new cross-reference section
// pointing back to the old one are appended.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisca::publish {

// A place to jump to: the top of a sheet (0-based), at `top` points from the
// sheet's bottom, shown in the outline as `title` (UTF-8).
struct PdfDestination {
  std::size_t sheet = 0;
  double top = 0;
  std::string title;
};

// A clickable rectangle in points (PDF user space, origin bottom left) that
// jumps to destination `target`.
struct PdfLink {
  std::size_t sheet = 0;
  double left = 0, bottom = 0, right = 0, top = 0;
  std::size_t target = 0;
};

// The update for `pdf`, to be appended to it; nullopt when the file is not
// laid out as expected (a classic cross-reference table, one page tree).
// Destinations are named "p0", "p1", ... in their order.
std::optional<std::string> NavigationUpdate(std::string_view pdf,
                                            const std::vector<PdfDestination>& destinations,
                                            const std::vector<PdfLink>& links);

}  // namespace brisca::publish
