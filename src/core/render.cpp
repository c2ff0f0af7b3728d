/*
 * Turns book pages and the book list into the HTML the view shows. PageHtmlBuilder collects what
 * ScanPage reports; RenderPage opens the book, through a PageIndex when one is given, and drives
 * the scan; PageToHtml adds the text size read and the history write around it. PageFileBytes and
 * BookListPage build whole documents for the page file, and the short PageToHtml and BookListPage
 * each commit their own settings batch by rename.
 */
#include "core/render.h"

#include <fstream>

#include "core/book.h"
#include "core/book_list.h"
#include "core/book_reader.h"
#include "core/page_html.h"
#include "core/settings.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/profile_file.h"

namespace brisca::core {
namespace {

// A path naming the browser's resource library belongs to an error page of
// the page view, never to a book, and is not read.
constexpr std::string_view kBrowserResources = "shdoclc.dll";
// 16 KiB: the read size for a scan the index started past the book's first byte.
constexpr std::size_t kIndexedReadBytes = std::size_t{16} << 10;

}  // namespace

const std::string& NoDataNotice() {
  // Converted once, on first use, and kept for the rest of the program, so the returned reference
  // stays valid.
  static const std::string text =
      platform::Utf8ToCp932(
          "<p>データがありません<p><a href=\"#編集\">ここ</a>をクリックすると現在のページを編集する"
          "ことができます。")
          .text;
  return text;
}

namespace {

const std::string& BookListHeading() {
  static const std::string text = platform::Utf8ToCp932("ブック一覧").text;
  return text;
}

// Space plus tab through carriage return (0x09 to 0x0D).
bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimLeadingSpace(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsAsciiSpace(line[i])) ++i;
  return line.substr(i);
}

}  // namespace

PageHtmlBuilder::PageHtmlBuilder(int size)
    : m_titleFont(FontOpen(std::int64_t{size} + 1)), m_bodyFont(FontOpen(size)) {}

void PageHtmlBuilder::Heading(std::string_view title) {
  // Assign, not append: a later heading in the scan drops the lines gathered under an earlier one.
  m_html.assign(m_titleFont)
      .append(title)
      .append("</font>\n\n")
      .append(m_bodyFont)
      .append("\n<br>");
}

std::optional<LinkLine> PageHtmlBuilder::BodyLine(std::string_view line, bool firstAfterHeading) {
  // The line right after the heading keeps its indentation.
  if (!firstAfterHeading) line = TrimLeadingSpace(line);
  const auto link = SplitLinkLine(line);
  if (link) {
    // A link line becomes a wide space, an anchor whose href is kPageLinkScheme plus the target
    // and whose text is the target, another wide space, then the label; unlike a plain line, no LF
    // comes before its <br>.
    m_html.append(kWideSpace)
        .append("<a href=\"")
        .append(kPageLinkScheme)
        .append(link->target)
        .append("\">")
        .append(link->target)
        .append("</a>")
        .append(kWideSpace)
        .append(link->label)
        .append("<br>");
  } else {
    m_html.append(line).append("\n<br>");
  }
  return link;
}

std::string PageHtmlBuilder::Finish() {
  // Heading always leaves the string non-empty, so this branch serves a scan that reported no
  // heading and no lines.
  if (m_html.empty()) {
    m_html.assign("\n")
        .append(m_bodyFont)
        .append("\n<br>")
        .append(NoDataNotice())
        .append("\n<font>\n<br>");
  }
  return std::move(m_html);
}

std::string RenderPage(std::string_view pageId, const std::filesystem::path& book, int size,
                       PageIndex* index) {
  // Any path holding this name anywhere returns an empty fragment, with no open-error message.
  if (book.native().find(kBrowserResources) != std::string::npos) return {};
  std::ifstream in;
  // Without an index the book is opened directly and scanned from its first byte.
  const PageIndex::Seek seek = index != nullptr               ? index->Open(pageId, book, in)
                               : OpenBookForReading(book, in) ? PageIndex::Seek::Scan
                                                              : PageIndex::Seek::OpenFailed;
  if (seek == PageIndex::Seek::OpenFailed) {
    ShowOpenError(book);
    return {};
  }
  PageHtmlBuilder builder(size);
  // On Absent no scan runs, so Finish yields the no-data notice.
  if (seek == PageIndex::Seek::Scan) {
    PageScanSink sink;
    sink.onHeading = [&](std::string_view, std::string_view title) { builder.Heading(title); };
    sink.onBodyLine = [&](std::string_view line, bool first) { builder.BodyLine(line, first); };
    sink.onLongLine = [&book] { ReportLongLine(book); };
    // From the page's own heading a page is usually read in one go.
    ScanPage(in, pageId, sink, in.tellg() > 0 ? kIndexedReadBytes : BookReader::kChunkBytes);
  }
  return builder.Finish();
}

std::string PageToHtml(std::string_view pageId, const std::filesystem::path& book) {
  platform::ProfileBatch settings(SettingsPath());
  std::string html = PageToHtml(pageId, book, settings);
  settings.Commit(platform::Durability::Rename);
  return html;
}

std::string PageToHtml(std::string_view pageId, const std::filesystem::path& book,
                       platform::ProfileBatch& settings, PageIndex* index) {
  // The value is already in the 32-bit signed range, so this cast loses nothing.
  const int size = static_cast<int>(ReadTextSize(settings));
  // Recorded before the book is opened, also when it cannot be.
  settings.WriteString(kSectionHistory, kKeyPage, pageId);
  return RenderPage(pageId, book, size, index);
}

std::string PageFileBytes(std::string_view body) {
  std::string page;
  page.reserve(body.size() + body.size() / 16 + 256);
  page.append(kDocumentStart).append(kCrLf).append(kBodyStart).append(kCrLf);
  // Each LF gets a CR before it, so a CR LF already in the body becomes CR CR LF.
  for (const char c : body) {
    if (c == '\n') page.push_back('\r');
    page.push_back(c);
  }
  // One more CR LF follows the body even when it already ends in a line end.
  page.append(kCrLf).append(kBodyEnd).append(kCrLf).append(kDocumentEnd);
  return page;
}

bool WritePageFile(std::string_view body) {
  return platform::OverwriteFile(PageFilePath(), PageFileBytes(body));
}

std::string BookListPage() {
  std::int64_t size = 0;
  std::string lines;
  platform::ProfileBatch settings(SettingsPath());
  size = ReadTextSize(settings);
  const std::vector<std::string> names = ReadBookNames(settings);
  // The link text is the zero-based position i, while ReadBookNames read the names from index 1: a
  // first book "a" gives href "a.txt::" and text "0".
  for (std::size_t i = 0; i < names.size(); ++i) {
    lines.append(kWideSpace)
        .append("<a href=\"")
        .append(names[i])
        .append(".txt::\">")
        .append(IntToString(static_cast<std::int64_t>(i)))
        .append("</a>")
        .append(kWideSpace)
        .append(names[i])
        .append("<br><br>")
        .append(kCrLf);
  }
  // Written in the same batch as the reads, so a single commit rewrites the settings file once.
  settings.WriteString(kSectionHistory, kKeyPage, kBookListPage);
  settings.Commit(platform::Durability::Rename);
  return GeneratedPage(size, BookListHeading(), lines);
}

// The settings are already committed inside BookListPage, whether or not this write succeeds.
bool WriteBookListPage() { return platform::OverwriteFile(PageFilePath(), BookListPage()); }

}  // namespace brisca::core
