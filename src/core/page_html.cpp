/*
 * Helpers shared by the generated pages: font tags for a text size step, the size and book names
 * read from a settings batch, HTML escaping, and the frame GeneratedPage wraps around a heading
 * and its lines. The readers here never write or commit the batch; that stays with the caller.
 */
#include "core/page_html.h"

#include "core/book_list.h"
#include "core/render.h"
#include "core/settings.h"

namespace brisca::core {

std::string FontOpen(std::int64_t size) { return "<font size=+" + IntToString(size) + ">"; }

std::int64_t ReadTextSize(const platform::ProfileBatch& settings) {
  // Narrowed through int32_t before widening, so the result always lies in the 32-bit signed
  // range.
  return static_cast<std::int32_t>(settings.ReadInt(kSectionSystem, kKeySize, 0));
}

std::vector<std::string> ReadBookNames(const platform::ProfileBatch& settings) {
  const std::uint32_t count = ListedBookCount(settings);
  std::vector<std::string> names;
  for (std::uint32_t i = 1; i <= count; ++i) names.push_back(ListedBookName(settings, i));
  return names;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string GeneratedPage(std::int64_t size, std::string_view heading, std::string_view lines) {
  std::string page;
  page.reserve(lines.size() + 512);
  page.append(kDocumentStart).append(kCrLf).append(kBodyStart).append(kCrLf);
  // The heading font is one step above the body font: size 2 gives "<font size=+3>" for the
  // heading and "<font size=+2>" for the lines.
  page.append(FontOpen(size + 1)).append(kCrLf);
  page.append(heading).append(kCrLf);
  page.append("</font><p>").append(kCrLf);
  page.append(FontOpen(size)).append(kCrLf);
  page.append(lines);
  page.append("</font>").append(kCrLf);
  page.append(kBodyEnd).append(kCrLf).append(kDocumentEnd);
  return page;
}

}  // namespace brisca::core
