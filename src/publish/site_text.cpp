/*
 * Byte-level helpers that work the same on CP932 and UTF-8 text. StripTags walks the fragment and
 * hands each "<" to HtmlTagEnd to find where that tag closes. JsString builds a double-quoted
 * literal, copying each run of unescaped bytes in one piece.
 */
#include "publish/site_text.h"

namespace brisca::publish {

std::size_t HtmlTagEnd(std::string_view html, std::size_t open) {
  char quote = 0;
  // A quote opens only outside quotes and closes only on the same character, so for <a
  // title="x>y"> the ">" inside the value is skipped and the index after the last ">" is returned.
  for (std::size_t i = open + 1; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  // An unclosed quote also ends here, because every later ">" then counts as quoted.
  return std::string_view::npos;
}

std::string StripTags(std::string_view html) {
  std::string text;
  text.reserve(html.size());
  std::size_t pos = 0;
  while (pos < html.size()) {
    const std::size_t open = html.find('<', pos);
    if (open == std::string_view::npos) {
      text.append(html.substr(pos));
      break;
    }
    // Character references such as "&amp;" are kept as they are.
    text.append(html.substr(pos, open - pos));
    const std::size_t end = HtmlTagEnd(html, open);
    // A "<" that opens no tag is text.
    if (end == std::string_view::npos) {
      text.append(html.substr(open));
      break;
    }
    pos = end;
  }
  return text;
}

std::string JsString(std::string_view utf8) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 16 + 2);
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes that pass as they are
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // U+2028 and U+2029 end a line inside older JavaScript string literals.
    const bool lineSeparator = c == 0xE2 && i + 2 < utf8.size() &&
                               static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
                               (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xA8;
    // "<" is escaped as well, so no "</script>" can ever end a script early.
    const bool escaped = c < 0x20 || c == '"' || c == '\\' || c == '<' || c == 0x7F;
    if (!escaped && !lineSeparator) continue;
    // Flushes the bytes since the last escape and then writes this one; run then moves past it.
    out.append(utf8.substr(run, i - run));
    if (lineSeparator) {
      out.append(static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029");
      // Skips the two trailing bytes of the separator, so run = i + 1 lands after all three.
      i += 2;
    } else if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out.append("\\n");
    } else {
      out.append("\\u00").push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
    run = i + 1;
  }
  out.append(utf8.substr(run));
  out.push_back('"');
  return out;
}

}  // namespace brisca::publish
