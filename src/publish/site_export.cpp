/*
 * Publishes one book, or every book listed in a settings file, as folders of static HTML pages
 * with their scripts and style sheet. Each book is read twice. ListPages first collects the page
 * identifiers and gives each a file name, so links can be resolved before anything is written.
 * BookExporter then scans every page, renders it, rewrites its links, writes one file per page,
 * and adds the page list, the search index and the shared assets. Every write goes through one
 * Writer that keeps the first failure in the ExportReport and refuses all later writes.
 * PrepareFolder must run before any write, because it decides whether old files may be replaced.
 */
#include "publish/site_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "core/book.h"
#include "core/book_list.h"
#include "core/book_pages.h"
#include "core/render.h"
#include "core/settings.h"
#include "platform/cp932.h"
#include "publish/site_assets.h"
#include "publish/site_links.h"
#include "publish/site_names.h"
#include "publish/site_text.h"

namespace brisca::publish {
namespace {

namespace fs = std::filesystem;

// Pages are published at the viewer's first text size; the script scales
// them in the browser.
constexpr int kPublishedTextSize = 0;
// Relative to a book's folder, this is the book list at the export root; pages link to it only
// when the book has a folder.
constexpr std::string_view kBookListFile = "../index.html";

// Keeps only the converted text and ignores whether the conversion succeeded.
std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932).text; }

// One book of the site and the names of its page files.
struct BookSite {
  fs::path book;
  std::string name;              // CP932
  std::string folder;            // the book's folder inside an export of every book; empty alone
  std::vector<std::string> ids;  // CP932, in book order
  // Maps each identifier to its position in ids; files[i] is the file of ids[i]. A duplicate
  // identifier keeps its first position.
  std::unordered_map<std::string, std::size_t> index;
  std::vector<std::string> files;

  // The empty identifier, the contents page, resolves only when the book itself lists it.
  std::optional<std::string> FileOf(std::string_view id) const {
    const auto it = index.find(std::string(id));
    if (it == index.end()) return std::nullopt;
    return files[it->second];
  }
};

// Shared by every step of an export; the report is held by reference, so the caller's report
// receives each result.
struct Writer {
  ExportReport& report;
  // Whether the folder held files before: only then can a file be replaced.
  bool replacing = false;

  // Only the first failure is recorded, so the report names the error that stopped the export. It
  // always returns false, so callers can return its result directly.
  bool Fail(ExportStatus status, std::string message) {
    if (report.status == ExportStatus::Written) {
      report.status = status;
      report.error = std::move(message);
    }
    return false;
  }

  // Once any failure is recorded, nothing more is written, so a chain of writes stops at the first
  // error. Each failure names the file.
  bool Write(const fs::path& file, std::string_view bytes) {
    if (report.status != ExportStatus::Written) return false;
    // An old file is removed rather than truncated: file systems flush a
    // truncated file at once, which makes a repeated export crawl.
    if (replacing && ::unlink(file.c_str()) != 0 && errno != ENOENT && errno != EISDIR) {
      return Fail(ExportStatus::WriteFailed, file.string() + ": " + std::strerror(errno));
    }
    // New files get mode 0644, subject to the umask.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(ExportStatus::WriteFailed, file.string() + ": " + std::strerror(errno));
    int error = 0;
    while (!bytes.empty()) {
      // write may take fewer bytes than asked; the loop drops what was written and tries again
      // until nothing is left, and retries after EINTR.
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // The file is closed even after a failed write; an error from close counts only when writing
    // succeeded.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0)
      return Fail(ExportStatus::WriteFailed, file.string() + ": " + std::strerror(error));
    return true;
  }
};

// A folder holding files is refused, so an export never mixes its pages with
// someone else's files unless asked to.
bool PrepareFolder(const fs::path& folder, bool force, Writer& writer) {
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  // A path that names a file is refused whether or not force is given.
  if (fs::exists(status) && !fs::is_directory(status)) {
    return writer.Fail(ExportStatus::FolderRefused, folder.string() + ": is a file, not a folder");
  }
  if (!fs::exists(status)) {
    // An existing folder is not an error: only a set error code fails.
    if (!fs::create_directories(folder, ec) && ec) {
      return writer.Fail(ExportStatus::WriteFailed,
                         folder.string() + ": cannot be created: " + ec.message());
    }
    // A newly created folder holds nothing, so replacing stays false and no file is unlinked
    // before it is written.
    return true;
  }
  fs::directory_iterator it(folder, ec);
  if (ec) {
    return writer.Fail(ExportStatus::WriteFailed,
                       folder.string() + ": cannot be read: " + ec.message());
  }
  // Any entry at all, subfolders included, counts as holding files.
  writer.replacing = it != fs::directory_iterator();
  if (writer.replacing && !force) {
    return writer.Fail(ExportStatus::FolderRefused, folder.string() + ": the folder holds files");
  }
  return true;
}

// Pass one: the identifiers of every page and the names of their files.
bool ListPages(BookSite& site) {
  std::ifstream in;
  // Fails without touching the report; each caller records BookUnreadable itself.
  if (!core::OpenBookForReading(site.book, in)) return false;
  if (!core::ListPageIds(in, site.ids)) return false;
  // The numbering is per book: a book's first overlong identifier gets "n-1.html", its second
  // "n-2.html".
  std::size_t numbered = 0;
  for (std::size_t i = 0; i < site.ids.size(); ++i) {
    site.index.emplace(site.ids[i], i);
    std::string file = PageFileName(site.ids[i]);
    // An identifier too long for a file name gets a number; "n-" names never
    // meet "p-" names.
    if (file.size() > kMaxPageFileName) file = "n-" + std::to_string(++numbered) + ".html";
    site.files.push_back(std::move(file));
  }
  return true;
}

struct NavLink {
  std::string_view id;
  std::string_view caption;
};

// A link gets an id the script can look up; a target that is absent leaves an inactive span with
// no id. The id and the address are appended as they are.
void AppendNavLink(std::string& out, const NavLink& link, const std::optional<std::string>& href) {
  if (href) {
    out.append("<a id=\"").append(link.id).append("\" href=\"").append(*href).append("\">");
    out.append(link.caption).append("</a>\n");
  } else {
    out.append("<span class=\"off\">").append(link.caption).append("</span>\n");
  }
}

// The title is appended as given, so callers pass it escaped. The prefix goes before the style
// sheet and the main script only; pages.js, when asked for, always comes from the page's own
// folder.
void AppendHead(std::string& out, std::string_view title, std::string_view prefix, bool scripts) {
  out.append(
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  out.append(title).append("</title>\n<link rel=\"stylesheet\" href=\"");
  out.append(prefix).append(kStyleFile).append("\">\n");
  if (scripts) {
    out.append("<script src=\"").append(kPagesScriptFile).append("\" defer></script>\n");
  }
  // Deferred scripts run in document order, so pages.js runs before the main script.
  out.append("<script src=\"").append(prefix).append(kScriptFile).append("\" defer></script>\n");
  out.append("</head>\n");
}

// Holds views only; the strings they point at must outlive the PageDocument call.
struct PageView {
  std::string_view id;        // CP932
  std::string_view idText;    // UTF-8, escaped for an attribute
  std::string_view bookName;  // UTF-8, escaped
  std::string_view title;     // UTF-8 text
  std::string_view body;      // UTF-8 HTML
};

std::string PageDocument(const BookSite& site, const PageView& page) {
  const std::string bookName(page.bookName);
  std::string out;
  out.reserve(page.body.size() + 2048);
  const std::string titleText = EscapeHtml(std::string(page.title));
  // A page titled "A" in book "B" is titled "A - B"; a page without a title shows only the book
  // name.
  AppendHead(out, titleText.empty() ? bookName : titleText + " - " + bookName, "", true);
  out.append("<body data-page=\"").append(page.idText).append("\">\n");
  out.append("<nav class=\"bar\">\n");
  AppendNavLink(out, {"contents", "目次(／)"}, std::string(kContentsFile));
  AppendNavLink(out, {"prev", "前ﾍﾟｰｼﾞ(＊)"},
                page.id.empty() ? std::nullopt : site.FileOf(core::StepPageId(page.id, false)));
  AppendNavLink(out, {"next", "次ﾍﾟｰｼﾞ(－)"}, site.FileOf(core::StepPageId(page.id, true)));
  // The folder is set only when every book is exported, so the link to the book list appears only
  // then.
  if (!site.folder.empty())
    AppendNavLink(out, {"booklist", "ﾌﾞｯｸ一覧"}, std::string(kBookListFile));
  // The key bar and the search form start hidden, so without the script the page shows only its
  // links.
  out.append(
      "<span id=\"keybar\" class=\"keybar\" hidden>ﾍﾟｰｼﾞ番号：<b id=\"keynum\"></b>"
      "<span id=\"keynote\" class=\"keynote\"></span></span>\n"
      "<form id=\"search\" class=\"search\" hidden data-index=\"");
  out.append(kSearchScriptFile);
  out.append(
      "\"><input name=\"q\" type=\"search\" aria-label=\"検索\" placeholder=\"検索\">"
      "<button type=\"submit\">検索</button></form>\n</nav>\n<main id=\"page\">\n");
  out.append(page.body);
  out.append("\n</main>\n<section id=\"results\" class=\"results\" hidden></section>\n");
  out.append("</body>\n</html>\n");
  return out;
}

// The page text the search looks at: the title and the body as the reader
// sees them, link lines by their labels, tags left out.
void AppendSearchLine(std::string& text, std::string_view line,
                      const std::optional<core::LinkLine>& link) {
  // A line that the builder reported as a link contributes only its label; any other line
  // contributes its whole text. Both have tags stripped and end with a newline.
  text.append(StripTags(link ? link->label : line)).push_back('\n');
}

// Writes one book's pages into m_folder. It keeps references to the site, the map of books and the
// writer, so these must outlive it. The resolver's lambdas capture this.
class BookExporter {
 public:
  BookExporter(const BookSite& site, fs::path folder,
               const std::map<std::string, const BookSite*>& books, Writer& writer)
      : m_site(site),
        m_folder(std::move(folder)),
        m_books(books),
        m_writer(writer),
        m_bookName(Decode(site.name)),
        m_bookNameHtml(EscapeHtml(m_bookName)),
        m_titles(site.ids.size()),
        m_texts(site.ids.size()) {
    m_resolver.page = [this](std::string_view id) { return m_site.FileOf(id); };
    m_resolver.book = [this](std::string_view name,
                             std::string_view id) -> std::optional<std::string> {
      // A link naming this book resolves inside it, even when the map of books is empty.
      if (name == m_site.name) return m_site.FileOf(id);
      const auto it = m_books.find(std::string(name));
      if (it == m_books.end()) return std::nullopt;
      const auto file = it->second->FileOf(id);
      if (!file) return std::nullopt;
      // For a book folder "b-abc" and a page file "p-7.html", this gives "../b-abc/p-7.html". With
      // the empty map from ExportBookSite, every other book's link is missing.
      return "../" + it->second->folder + "/" + *file;
    };
  }

  // This is the second read of the book; ListPages already filled the site's identifiers and
  // files.
  bool Run() {
    std::ifstream in;
    if (!core::OpenBookForReading(m_site.book, in)) {
      return m_writer.Fail(ExportStatus::BookUnreadable, m_site.book.string() + ": cannot be read");
    }
    core::PageHtmlBuilder builder(kPublishedTextSize);
    std::string title;
    std::string text;
    core::AllPagesSink sink;
    // A heading starts a new page block: it sets the title and clears the search text gathered for
    // the block before.
    sink.onHeading = [&](std::string_view heading) {
      builder.Heading(heading);
      title = StripTags(heading);
      text.clear();
    };
    sink.onBodyLine = [&](std::string_view line, bool first) {
      AppendSearchLine(text, line, builder.BodyLine(line, first));
    };
    // Every identifier in ids shares the block just built and gets the same body, title and search
    // text.
    sink.onPagesDone = [&](const std::vector<std::string>& ids) {
      PagesDone(ids, builder.Finish(), title, text);
    };
    if (!core::ScanAllPages(in, sink)) {
      return m_writer.Fail(ExportStatus::BookUnreadable, m_site.book.string() + ": reading failed");
    }
    // With no empty identifier listed, WritePage falls back to index.html, so the site still has
    // an entry page.
    if (!m_site.FileOf("")) {
      // A book without a contents page still opens on one.
      WritePage("", "", Decode(MissingContentsFragment()));
    }
    // Writes stop after any failure, so a failed page also makes this return false.
    return WriteScripts();
  }

 private:
  std::string Decode(std::string_view cp932) {
    // Identifiers are nearly always ASCII, which CP932 and UTF-8 share.
    if (std::all_of(cp932.begin(), cp932.end(), [](char c) { return (c & 0x80) == 0; })) {
      return std::string(cp932);
    }
    return m_decode(cp932).text;
  }

  void PagesDone(const std::vector<std::string>& ids, const std::string& fragment,
                 const std::string& title, const std::string& text) {
    std::vector<MissingLink> missing;
    // Links are rewritten once per block on the CP932 bytes, and the result is then decoded.
    const std::string body = Decode(RewriteLinks(fragment, m_resolver, missing));
    const std::string titleText = Decode(title);
    const std::string searchText = Decode(text);
    // Missing links are reported once per identifier: a block with two identifiers and one missing
    // link gives two notes.
    for (const auto& id : ids) {
      for (const auto& link : missing) {
        m_writer.report.missing.push_back(
            {m_bookName, Decode(id), Decode(link.book), Decode(link.pageId)});
      }
      // Each identifier comes from the book ListPages read, so it is expected to be in index; at
      // throws if it is not.
      const std::size_t i = m_site.index.at(id);
      m_titles[i] = titleText;
      m_texts[i] = searchText;
      WritePage(id, titleText, body);
    }
  }

  void WritePage(std::string_view id, std::string_view title, std::string_view body) {
    // An identifier without a file is written as index.html.
    const std::string file = m_site.FileOf(id).value_or(std::string(kContentsFile));
    const std::string idText = EscapeHtml(Decode(id));
    if (m_writer.Write(m_folder / file,
                       PageDocument(m_site, {id, idText, m_bookNameHtml, title, body}))) {
      // Only pages actually written are counted.
      ++m_writer.report.pages;
    }
  }

  // pages.js maps each identifier to its file; search.js lists [file, identifier, title, text] for
  // each page. Both keep book order.
  bool WriteScripts() {
    std::string pages = "window.BRISCA_PAGES = {";
    std::string search = "window.BRISCA_SEARCH = [\n";
    for (std::size_t i = 0; i < m_site.ids.size(); ++i) {
      const std::string id = JsString(Decode(m_site.ids[i]));
      const std::string file = JsString(m_site.files[i]);
      // Each entry after the first is preceded by ",\n", so neither list ends with a comma.
      pages.append(i == 0 ? "\n" : ",\n").append(id).append(": ").append(file);
      search.append(i == 0 ? "" : ",\n").append("[").append(file).append(", ").append(id);
      search.append(", ").append(JsString(m_titles[i])).append(", ").append(JsString(m_texts[i]));
      search.append("]");
    }
    pages.append("\n};\n");
    search.append("\n];\n");
    // The && chain stops at the first failed write. Every book folder gets its own copy of the
    // style sheet and script.
    return m_writer.Write(m_folder / kPagesScriptFile, pages) &&
           m_writer.Write(m_folder / kSearchScriptFile, search) &&
           m_writer.Write(m_folder / kStyleFile, SiteStyleSheet()) &&
           m_writer.Write(m_folder / kScriptFile, SiteScript());
  }

  const BookSite& m_site;
  fs::path m_folder;
  const std::map<std::string, const BookSite*>& m_books;
  Writer& m_writer;
  platform::Cp932Decoder m_decode;
  std::string m_bookName;
  std::string m_bookNameHtml;
  LinkResolver m_resolver;
  std::vector<std::string> m_titles;
  std::vector<std::string> m_texts;
};

// Books are numbered from 0, in the order they were listed, and each links to its folder's
// index.html. Names are converted to UTF-8 and then escaped.
std::string BookListDocument(const std::vector<BookSite>& books) {
  std::string out;
  AppendHead(out, "ブック一覧", "", false);
  out.append(
      "<body>\n<main id=\"page\">\n<font size=+1>\nブック一覧\n</font><p>\n<font size=+0>\n");
  for (std::size_t i = 0; i < books.size(); ++i) {
    const std::string number = std::to_string(i);
    out.append("　<a id=\"book").append(number).append("\" href=\"").append(books[i].folder);
    out.append("/").append(kContentsFile).append("\">").append(number).append("</a>　");
    out.append(EscapeHtml(Utf8(books[i].name))).append("<br><br>\n");
  }
  out.append("</font>\n</main>\n</body>\n</html>\n");
  return out;
}

}  // namespace

ExportReport ExportBookSite(const fs::path& book, const fs::path& folder,
                            const SiteOptions& options) {
  ExportReport report;
  Writer writer{report};
  BookSite site;
  site.book = book;
  // The name comes from BookNameForPath when it gives one; otherwise it is the file's stem
  // converted to CP932.
  site.name =
      core::BookNameForPath(book).value_or(platform::Utf8ToCp932(book.stem().string()).text);
  // The book is read before the folder is prepared, so an unreadable book leaves the folder
  // untouched.
  if (!ListPages(site)) {
    writer.Fail(ExportStatus::BookUnreadable, book.string() + ": cannot be read");
    return report;
  }
  if (!PrepareFolder(folder, options.force, writer)) return report;
  // An empty map and an empty folder mean no book-list link, and every link to another book
  // becomes text.
  const std::map<std::string, const BookSite*> none;
  BookExporter exporter(site, folder, none, writer);
  if (exporter.Run()) report.books = 1;
  return report;
}

ExportReport ExportAllSites(const fs::path& dataFolder, const fs::path& folder,
                            const SiteOptions& options) {
  ExportReport report;
  Writer writer{report};
  // Only the file name of kSettingsFile is used, joined to the data folder.
  const fs::path settings = dataFolder / fs::path(core::kSettingsFile).filename();
  std::error_code ec;
  if (!fs::is_regular_file(settings, ec)) {
    writer.Fail(ExportStatus::BookUnreadable,
                settings.string() + ": no settings file, so no book list");
    return report;
  }
  const platform::ProfileBatch list(settings);
  const std::uint32_t count = core::ListedBookCount(list);
  std::vector<BookSite> books;
  // Listed books are numbered from 1 to count.
  for (std::uint32_t i = 1; i <= count; ++i) {
    const std::string name = core::ListedBookName(list, i);
    bool listed = false;
    // A name listed twice is exported once, at its first place.
    for (const auto& b : books) listed = listed || b.name == name;
    if (listed) continue;
    const platform::Conversion utf8 = platform::Cp932ToUtf8(name);
    BookSite site;
    site.name = name;
    site.book = dataFolder / (utf8.text + ".txt");
    site.folder = BookFolderName(name);
    // An empty name, a name that fails to convert, one holding "/", or an unreadable book stops
    // the whole export before anything is written.
    if (name.empty() || !utf8.ok || utf8.text.find('/') != std::string::npos || !ListPages(site)) {
      writer.Fail(ExportStatus::BookUnreadable, site.book.string() + ": cannot be read");
      return report;
    }
    books.push_back(std::move(site));
  }
  // Every book is read before the folder is prepared, so a failure above leaves the folder as it
  // was.
  if (!PrepareFolder(folder, options.force, writer)) return report;
  std::map<std::string, const BookSite*> byName;
  // The map points into books, which no longer grows, so the pointers stay valid.
  for (const auto& b : books) byName.emplace(b.name, &b);
  for (const auto& b : books) {
    const fs::path out = folder / b.folder;
    // An existing folder is accepted: create_directory sets no error for it.
    fs::create_directory(out, ec);
    if (ec) {
      writer.Fail(ExportStatus::WriteFailed, out.string() + ": cannot be created: " + ec.message());
      return report;
    }
    BookExporter exporter(b, out, byName, writer);
    // The first book that fails ends the export; later books and the book list are not written.
    if (!exporter.Run()) return report;
    ++report.books;
  }
  // The book list and the shared assets at the root are written only after every book succeeded.
  // The result is dropped because the report already holds the status.
  writer.Write(folder / kContentsFile, BookListDocument(books)) &&
      writer.Write(folder / kStyleFile, SiteStyleSheet()) &&
      writer.Write(folder / kScriptFile, SiteScript());
  return report;
}

}  // namespace brisca::publish
