#pragma once

// What the generated pages (the book list, search results, bookmarks) share:
// their frame, the fonts of the text size step, and the registered books.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile_file.h"

namespace brisca::core {

inline constexpr std::string_view kCrLf = "\r\n";
// The full-width space U+3000 in CP932.
inline constexpr std::string_view kWideSpace = "\x81\x40";

// "<font size=+" + size + ">".
std::string FontOpen(std::int64_t size);

// The text size step of the settings file (system/size), taken as signed.
std::int64_t ReadTextSize(const platform::ProfileBatch& settings);

// The registered book names (section book) in list order. A damaged count
// lists no more than the list can hold; a missing name reads empty.
std::vector<std::string> ReadBookNames(const platform::ProfileBatch& settings);

// CP932 or UTF-8 text made safe inside HTML text and attribute values: & < > "
// as entities. None of these bytes is ever the second byte of a CP932 character
// nor part of a UTF-8 sequence.
std::string EscapeHtml(std::string_view text);

// A whole generated page: document and body start, `heading` in the title
// font, "</font><p>", `lines` (each already ending in CR LF) in the body
// font, then the ends, every line ending in CR LF but the last.
std::string GeneratedPage(std::int64_t size, std::string_view heading, std::string_view lines);

}  // namespace brisca::core
