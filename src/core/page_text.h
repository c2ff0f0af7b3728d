#pragma once

// A page's text as the editor and brisca-book handle it, free of any widget:
// how the text read from a book splits into title and body, and the page
// record handed back to the book on update. All texts here are CP932 bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisca::core {

// Space, tab, CR, LF, vertical tab and form feed. A full-width space is a
// character of the text, not white space.
bool IsSingleByteSpace(char c);

// The text without leading (TrimLeft) or trailing (TrimRight) single-byte white
// space. TrimRight walks the text by CP932 characters.
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);

struct PageFields {
  std::string title;
  std::string body;
};

// Splits a page's text (title CR LF, then each body line followed by CR LF)
// into what the title and body fields show: the title loses its leading white
// space, the body its trailing white space. Without a CR LF the whole text is
// the body and the title is empty.
PageFields SplitPageText(std::string_view text);

// The start of a page record: LF, the heading "[#" + id + "]" + title, LF.
// Body lines, each ending in LF, follow it.
std::string BuildPageHeading(std::string_view pageId, std::string_view title);

// The page as the book receives it: the page heading, the body (CR LF inside
// it as the field gives them), LF.
std::string BuildPageText(std::string_view pageId, std::string_view title, std::string_view body);

// A number read the way the C library's atoi reads it: leading white space,
// an optional sign, then decimal digits up to the first other character; no
// digits give 0. Values beyond the 64-bit range stop at its ends. nullopt
// for an empty text.
std::optional<std::int64_t> ParsePageNumber(std::string_view text);

}  // namespace brisca::core
