#include "core/render.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "core/book.h"
#include "core/settings.h"
#include "platform/cp932.h"
#include "platform/profile_file.h"

namespace brisca::core {
namespace {

// The web browser control's own resource library: its pages are never books.
constexpr std::string_view kBrowserResources = "shdoclc.dll";
constexpr std::string_view kCrLf = "\r\n";
// The full-width space U+3000 in CP932.
constexpr std::string_view kWideSpace = "\x81\x40";
// Registered books are counted by a settings value; a damaged value lists no
// more than the list can hold.
constexpr std::uint32_t kMaxListedBooks = kMaxRegisteredBooks;

const std::string& NoDataNotice() {
  static const std::string text =
      platform::Utf8ToCp932(
          "<p>データがありません<p><a href=\"#編集\">ここ</a>をクリックすると現在のページを編集する"
          "ことができます。")
          .text;
  return text;
}

const std::string& BookListHeading() {
  static const std::string text = platform::Utf8ToCp932("ブック一覧").text;
  return text;
}

std::string FontOpen(std::int64_t size) { return "<font size=+" + IntToString(size) + ">"; }

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimLeadingSpace(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsAsciiSpace(line[i])) ++i;
  return line.substr(i);
}

// The text size as the settings file holds it; stored as a signed number.
std::int64_t SizeFrom(std::uint32_t stored) { return static_cast<std::int32_t>(stored); }

bool WriteWhole(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return (::close(fd) == 0) && ok;
}

}  // namespace

std::string RenderPage(std::string_view pageId, const std::filesystem::path& book, int size) {
  if (book.native().find(kBrowserResources) != std::string::npos) return {};
  std::ifstream in;
  if (!OpenBookForReading(book, in)) {
    ShowOpenError(book);
    return {};
  }
  const std::string titleFont = FontOpen(std::int64_t{size} + 1);
  const std::string bodyFont = FontOpen(size);
  std::string html;
  PageScanSink sink;
  sink.onHeading = [&](std::string_view, std::string_view title) {
    html.assign(titleFont).append(title).append("</font>\n\n").append(bodyFont).append("\n<br>");
  };
  sink.onBodyLine = [&](std::string_view line, bool firstAfterHeading) {
    // The line right after the heading keeps its indentation.
    if (!firstAfterHeading) line = TrimLeadingSpace(line);
    if (const auto link = SplitLinkLine(line)) {
      html.append(kWideSpace)
          .append("<a href=\"now::")
          .append(link->target)
          .append("\">")
          .append(link->target)
          .append("</a>")
          .append(kWideSpace)
          .append(link->label)
          .append("<br>");
    } else {
      html.append(line).append("\n<br>");
    }
  };
  sink.onLongLine = [&book] { ReportLongLine(book); };
  ScanPage(in, pageId, sink);
  if (html.empty()) {
    html.assign("\n")
        .append(bodyFont)
        .append("\n<br>")
        .append(NoDataNotice())
        .append("\n<font>\n<br>");
  }
  return html;
}

std::string PageToHtml(std::string_view pageId, const std::filesystem::path& book) {
  platform::ProfileBatch settings(SettingsPath());
  std::string html = PageToHtml(pageId, book, settings);
  settings.Commit();
  return html;
}

std::string PageToHtml(std::string_view pageId, const std::filesystem::path& book,
                       platform::ProfileBatch& settings) {
  const int size = static_cast<int>(SizeFrom(settings.ReadInt(kSectionSystem, kKeySize, 0)));
  // Recorded before the book is opened, also when it cannot be.
  settings.WriteString(kSectionHistory, kKeyPage, pageId);
  return RenderPage(pageId, book, size);
}

bool WritePageFileTo(const std::filesystem::path& file, std::string_view body) {
  std::string page;
  page.reserve(body.size() + body.size() / 16 + 256);
  page.append(kDocumentStart).append(kCrLf).append(kBodyStart).append(kCrLf);
  for (const char c : body) {
    if (c == '\n') page.push_back('\r');
    page.push_back(c);
  }
  page.append(kCrLf).append(kBodyEnd).append(kCrLf).append(kDocumentEnd);
  return WriteWhole(file, page);
}

bool WritePageFile(std::string_view body) { return WritePageFileTo(PageFilePath(), body); }

bool WriteBookListPage() {
  std::int64_t size = 0;
  std::uint32_t count = 0;
  std::string lines;
  {
    platform::ProfileBatch settings(SettingsPath());
    size = SizeFrom(settings.ReadInt(kSectionSystem, kKeySize, 0));
    count = settings.ReadInt(kSectionBook, kKeyBookCount, 0);
    if (count > kMaxListedBooks) count = SizeFrom(count) < 0 ? 0 : kMaxListedBooks;
    for (std::uint32_t i = 1; i <= count; ++i) {
      const std::string name = settings.ReadString(kSectionBook, IntToString(i), "", 260);
      lines.append(kWideSpace)
          .append("<a href=\"")
          .append(name)
          .append(".txt::\">")
          .append(IntToString(std::int64_t{i} - 1))
          .append("</a>")
          .append(kWideSpace)
          .append(name)
          .append("<br><br>")
          .append(kCrLf);
    }
    settings.WriteString(kSectionHistory, kKeyPage, kBookListPage);
    settings.Commit();
  }
  std::string page;
  page.append(kDocumentStart).append(kCrLf).append(kBodyStart).append(kCrLf);
  page.append(FontOpen(size + 1)).append(kCrLf);
  page.append(BookListHeading()).append(kCrLf);
  page.append("</font><p>").append(kCrLf);
  page.append(FontOpen(size)).append(kCrLf);
  page.append(lines);
  page.append("</font>").append(kCrLf);
  page.append(kBodyEnd).append(kCrLf).append(kDocumentEnd);
  return WriteWhole(PageFilePath(), page);
}

}  // namespace brisca::core
