/*
 * Widget-free text helpers for page editing: trimming by CP932 characters, splitting a page's text
 * into title and body, building the page record handed back to the book, and reading a page number
 * the way atoi does. TrimLeft and TrimRight return views into their argument, so SplitPageText
 * copies them into strings before the input can go away.
 */
#include "core/page_text.h"

#include <limits>

#include "platform/cp932.h"

namespace brisca::core {

bool IsSingleByteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimLeft(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsSingleByteSpace(text[start])) ++start;
  return text.substr(start);
}

std::string_view TrimRight(std::string_view text) {
  // The end of the last character that is not white space; walking whole
  // characters keeps a double-byte character intact even where its second
  // byte would look like something else.
  std::size_t keep = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = platform::CharLength(text, pos);
    // A two-byte character always counts as kept, so "a\x81\x40" keeps all 3 bytes while "ab \r\n"
    // keeps 2.
    if (length > 1 || !IsSingleByteSpace(text[pos])) keep = pos + length;
    pos += length;
  }
  return text.substr(0, keep);
}

PageFields SplitPageText(std::string_view text) {
  PageFields fields;
  // Only the first CR LF separates the title: "  T\r\nx\r\ny\r\n" gives title "T" and body
  // "x\r\ny".
  const std::size_t lineEnd = platform::Find(text, "\r\n");
  if (lineEnd != platform::kNpos) {
    fields.title = std::string(TrimLeft(text.substr(0, lineEnd)));
    text.remove_prefix(lineEnd + 2);
  }
  fields.body = std::string(TrimRight(text));
  return fields;
}

std::string BuildPageHeading(std::string_view pageId, std::string_view title) {
  std::string heading;
  heading.reserve(pageId.size() + title.size() + 5);
  // For id "p1" and title "T" this gives "\n[#p1]T\n", five bytes beyond the id and title, as
  // reserved.
  heading += "\n[#";
  heading += pageId;
  heading += ']';
  heading += title;
  heading += '\n';
  return heading;
}

std::string BuildPageText(std::string_view pageId, std::string_view title, std::string_view body) {
  std::string page = BuildPageHeading(pageId, title);
  page.reserve(page.size() + body.size() + 1);
  page += body;
  page += '\n';
  return page;
}

std::optional<std::int64_t> ParsePageNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t pos = 0;
  while (pos < text.size() && IsSingleByteSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // Accumulated towards the sign so that the most negative value fits too.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    const int digit = text[pos] - '0';
    if (negative) {
      // Division truncates toward zero, so for a non-positive value this test is exact: value*10 -
      // digit stays at or above kMin, and once value is kMin every later digit keeps it there.
      value = (value < (kMin + digit) / 10) ? kMin : value * 10 - digit;
    } else {
      value = (value > (kMax - digit) / 10) ? kMax : value * 10 + digit;
    }
  }
  // A lone sign or only white space still reaches here and gives 0, not nullopt.
  return value;
}

}  // namespace brisca::core
