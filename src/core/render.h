#pragma once

// Pages and the book list as HTML. The bytes produced here are exactly what
// the view shows: CP932, CR LF in the page file, no character-set declaration.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/book.h"
#include "core/page_index.h"
#include "platform/profile_file.h"

namespace brisca::core {

inline constexpr std::string_view kDocumentStart = "<html><head><title></title></head>";
inline constexpr std::string_view kBodyStart =
    "<body bgcolor=\"#fffffa\" text=\"#000000\" link=\"#0000cc\" vlink=\"#0000cc\" "
    "alink=\"#0000cc\">";
inline constexpr std::string_view kBodyEnd = "</body>";
inline constexpr std::string_view kDocumentEnd = "</html>";

// Builds the HTML fragment of a page from what the page scan reports, so a
// single page and a whole book walked in one pass give the same bytes.
class PageHtmlBuilder {
 public:
  explicit PageHtmlBuilder(int size);
  // The page (re)starts with this title; what was built so far is dropped.
  void Heading(std::string_view title);
  // Returns the parts of a link line as it was split (views into `line`),
  // nullopt for a plain line.
  std::optional<LinkLine> BodyLine(std::string_view line, bool firstAfterHeading);
  bool Empty() const { return m_html.empty(); }
  // The fragment; the no-data notice when no heading was seen.
  std::string Finish();

 private:
  std::string m_titleFont;
  std::string m_bodyFont;
  std::string m_html;
};

// The notice a page the book lacks shows (CP932): "there is no data" and a
// link that edits the page.
const std::string& NoDataNotice();

// The HTML fragment of one page at text size step `size`, without touching the
// settings file. Shows the open-error message and returns an empty fragment
// when the book cannot be read. With an index the scan starts where the index
// puts the page; the bytes are the same.
std::string RenderPage(std::string_view pageId, const std::filesystem::path& book, int size,
                       PageIndex* index = nullptr);

// Reads the text size from the settings file, records `pageId` as the page on
// screen (history/page) and renders the page.
std::string PageToHtml(std::string_view pageId, const std::filesystem::path& book);
// The same inside a batch of settings changes that the caller commits, so one
// page display can rewrite the settings file once (see RecordVisit).
std::string PageToHtml(std::string_view pageId, const std::filesystem::path& book,
                       platform::ProfileBatch& settings, PageIndex* index = nullptr);

// The page file's bytes for a page body: document start, body start, the body
// (LF becoming CR LF), body end, document end.
std::string PageFileBytes(std::string_view body);
// Writes PageFileBytes(body) into the page file. False when it could not be
// written.
bool WritePageFile(std::string_view body);

// The book list as a whole page; records "top" as the page on screen.
std::string BookListPage();
// Writes BookListPage() into the page file. False when it could not be
// written.
bool WriteBookListPage();

}  // namespace brisca::core
