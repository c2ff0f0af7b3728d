#pragma once

// What the reader sees of a title, a plain line or a link label: tags
// dropped, the entities &amp; &lt; &gt; &quot; &apos; &nbsp; and ASCII
// character references read as their characters. "<", ">" and "&" are below
// 0x40 and so never the second byte of a CP932 character; a lead byte right
// before markup has no second byte and is dropped.

#include <cstddef>
#include <string>
#include <string_view>

namespace brisca::core {

void AppendVisible(std::string_view markup, std::string& out);
std::string VisibleText(std::string_view markup);
// The same with control characters as spaces, ready to stand in one line.
std::string ShownText(std::string_view markup);

// Turns control characters (single bytes below 0x20, and 0x7F) from `from`
// on into spaces; the length stays.
void BlankControls(std::string& text, std::size_t from = 0);

}  // namespace brisca::core
