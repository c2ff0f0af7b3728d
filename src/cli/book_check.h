#pragma once

// Finds what a reader of a book would trip over: links to pages that do not
// exist, headings that can never be shown, and pages that no link reaches
// from the contents page.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "core/book_reader.h"

namespace brisca::cli {

struct Finding {
  enum class Kind { MissingTarget, HiddenHeading, Unreached, NoContents };
  Kind kind;
  std::uint64_t line = 0;       // 1-based line of the book; 0 for the whole book
  std::string pageId;           // CP932: the link target or the page
  std::uint64_t otherLine = 0;  // HiddenHeading: the line where the shown page starts
};

// Findings in line order. Reads the book once, as a stream, in chunks of
// `chunkBytes`.
std::vector<Finding> CheckBook(std::istream& book,
                               std::size_t chunkBytes = core::BookReader::kChunkBytes);

}  // namespace brisca::cli
