#pragma once

// Small text helpers of the site writer.

#include <string>
#include <string_view>

#include "core/page_html.h"

namespace brisca::publish {

// One past the ">" that ends the tag whose "<" stands at `open`, quoted
// attribute values respected; npos when the tag never ends. ">" and quotes
// are never the second byte of a CP932 character, so bytes are searched.
std::size_t HtmlTagEnd(std::string_view html, std::size_t open);

// The text of an HTML fragment with its tags left out (CP932 or UTF-8: "<"
// and ">" never stand inside a double-byte character).
std::string StripTags(std::string_view html);

// Text for an HTML text node or a quoted attribute: the generated pages' own
// escaping, which serves UTF-8 as it serves CP932.
using core::EscapeHtml;

// A JavaScript string literal (double-quoted) holding the UTF-8 text.
std::string JsString(std::string_view utf8);

}  // namespace brisca::publish
