#pragma once

// The book file: CP932 text holding numbered pages. A page is a heading line
// holding "[#" + identifier + "]" followed by its body lines up to the next
// line that holds "[#". Books are read as a stream, line by line, so a page of
// a large book is found without holding the book in memory.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/book_reader.h"

namespace brisca::core {

// The link addresses that are commands rather than places (UTF-8; a book's
// CP932 bytes hold them converted):
inline constexpr std::string_view kPageLinkScheme = "now::";   // + identifier: a page of this book
inline constexpr std::string_view kBookLinkMarker = ".txt::";  // book + it + identifier
inline constexpr std::string_view kEditLinkMarker = "#編集";   // edit the page on screen
inline constexpr std::string_view kLaunchLinkMarker = "#起動#";  // + path: open it with the desktop

// Identifiers are at most this many bytes.
inline constexpr std::size_t kMaxPageIdBytes = 10;

// Reads the next line (without LF and a CR before it) from a book. A byte
// 0x1A ends the book. False at the end.
bool ReadBookLine(std::istream& in, std::string& line);

// Opens a book for reading; false (nothing shown) when it is missing, not a
// regular file (a folder, a FIFO, a device: opening or reading those could
// block or never end) or unreadable.
bool OpenBookForReading(const std::filesystem::path& book, std::ifstream& in);

// The title of a heading line: the text after its first "]" (CP932
// characters), empty without one.
std::string_view HeadingTitle(std::string_view heading);

// The 1-based number of the first line of `in` (read from where it stands to
// its end or a 0x1A) that is longer than a book reader takes; nullopt when
// there is none. Reads in fixed chunks, so it costs bounded memory itself.
std::optional<std::uint64_t> FindLongLine(std::istream& in,
                                          std::size_t maxLineBytes = BookReader::kMaxLineBytes);

// The message for a book whose line `lineNumber` is too long to be read.
void ShowLongLineError(const std::filesystem::path& book, std::uint64_t lineNumber);
// The same message, the line found by reading the book again.
void ReportLongLine(const std::filesystem::path& book);

// What the page scan reports while it walks the book.
struct PageScanSink {
  // The page (re)starts: the heading line and its title (the text after its
  // first "]"). Anything collected before is to be discarded.
  std::function<void(std::string_view heading, std::string_view title)> onHeading;
  // A body line of the page; `firstAfterHeading` is true for the line right
  // after the heading line.
  std::function<void(std::string_view line, bool firstAfterHeading)> onBodyLine;
  // The scan stopped at a line too long to read.
  std::function<void()> onLongLine;
};

// Runs the page scan for `pageId` over the lines of `in`. True when the page
// was found.
// `readBytes` is how much is read at a time: less when the scan starts at the
// page itself, as a page is short and the book may be large.
bool ScanPage(std::istream& in, std::string_view pageId, const PageScanSink& sink,
              std::size_t readBytes = std::size_t{256} << 10);

// The identifiers a line is the heading of: each "[#" + id + "]" in it, the
// id ending at the first "]" after its "[#" (an id holding "]" could never be
// named by a link). Each id once, in line order; empty for a line without one.
std::vector<std::string> HeadingIds(std::string_view line);
// The same as views into `line`, in a vector the caller keeps, so a scan of
// many heading lines allocates nothing per line.
void HeadingIdViews(std::string_view line, std::vector<std::string_view>& ids);

// The parts of a link line: a body line holding both "[" and "]".
struct LinkLine {
  std::string_view target;
  std::string_view label;
};
// nullopt for a plain line.
std::optional<LinkLine> SplitLinkLine(std::string_view line);

// Returns the page's title and body lines, each followed by CR LF; empty when
// the book has no such page. Shows the open-error message when the book cannot
// be read.
std::string ReadPageText(std::string_view pageId, const std::filesystem::path& book);

enum class ReplaceResult {
  Saved,           // the book now holds the new page
  BookUnreadable,  // the book could not be opened; the open-error message was shown
  WriteFailed,     // the new book could not be written; the book is unchanged
  ReadOnly,        // the user may not write the book; it is unchanged
};

// Puts `pageText` (LF or CR LF line ends; a missing final line break is
// added) in place of the page `pageId`, or appends it when the book has no such
// page. Every other line is copied byte for byte and ends in CR LF. The new
// book is written to book path + ".temp" (a stale one is replaced), flushed,
// and renamed over the book, so the book file is at every instant either the
// old or the new book and keeps its permissions. A book the user may not
// write is refused even where its folder would let it be replaced. On failure
// the book is unchanged and no temporary file is left.
ReplaceResult ReplacePage(std::string_view pageId, const std::filesystem::path& book,
                          std::string_view pageText);

// The next (up) or previous (down) identifier in shortlex order, keeping the
// identifier's width: "9" up is "00", "0" down is "", "010" down is "009".
// Down from the empty identifier gives the empty identifier.
std::string StepPageId(std::string_view pageId, bool up);

// The open-error message for a book that cannot be read.
void ShowOpenError(const std::filesystem::path& book);

}  // namespace brisca::core
