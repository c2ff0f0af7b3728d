#include "viewer/tavolo_view.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextCursor>
#include <cctype>

#include "core/book_list.h"
#include "core/bookmarks.h"
#include "core/render.h"
#include "core/settings.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/message_port.h"
#include "viewer/book_names.h"
#include "viewer/key_table.h"
#include "viewer/tavolo_doc.h"

namespace brisca {
namespace {

constexpr std::string_view kEditMarker = "#編集";
constexpr std::string_view kLaunchMarker = "#起動#";
constexpr std::string_view kBookMarker = ".txt::";
constexpr std::string_view kPageScheme = "now::";
constexpr std::string_view kWebScheme = "http://";
constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kPageFileName = "/temp.htm";
const std::string kOpenBookCaption = "ブックを開く";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view text, std::string_view marker) {
  return text.find(marker) != std::string_view::npos;
}

// An address with a scheme ("https:", "mailto:") as opposed to a path.
bool HasScheme(std::string_view address) {
  if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (char c : address) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return false;
}

bool IsHtmlFile(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".htm" || ext == ".html" || ext == ".HTM" || ext == ".HTML";
}

// The renderer indents link lines with full-width spaces. A web browser keeps
// them, but Qt's HTML reader folds every space character, so outside of tags
// each one is given a span that keeps it.
QString KeepFullWidthSpaces(const QString& html) {
  constexpr char16_t kFullWidthSpace = 0x3000;
  if (!html.contains(QChar(kFullWidthSpace))) return html;
  QString out;
  out.reserve(html.size() + 64);
  bool inTag = false;
  QChar quote;
  for (const QChar c : html) {
    if (inTag) {
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u'>') {
        inTag = false;
      }
      out += c;
    } else if (c == u'<') {
      inTag = true;
      out += c;
    } else if (c == QChar(kFullWidthSpace)) {
      out += QStringLiteral("<span style=\"white-space:pre\">&#12288;</span>");
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ShownPartOfBody(std::string_view body) {
  if (body.size() <= kMaxShownBodyBytes) return std::string(body);
  // LF and "<" are never the second byte of a CP932 character, so cutting
  // before either keeps every character whole; a line end also keeps every
  // tag whole, as the renderer writes no tag across lines.
  const std::string_view head = body.substr(0, kMaxShownBodyBytes);
  std::size_t cut = head.rfind('\n');
  if (cut == std::string_view::npos || cut < kMaxShownBodyBytes / 2) cut = head.rfind('<');
  if (cut == std::string_view::npos) cut = 0;
  static const std::string notice =
      platform::Utf8ToCp932(
          "\n<br><hr>\n<font color=\"#cc0000\">"
          "このページは長すぎるため、全体を表示できません。先頭の部分だけを表示しています。"
          "</font>\n")
          .text;
  std::string shown(body.substr(0, cut));
  shown.append(notice);
  return shown;
}

CTavoloView::CTavoloView(CTavoloDoc& doc, QWidget* parent) : QTextBrowser(parent), m_doc(doc) {
  setObjectName(QStringLiteral("pageView"));
  // Links are commands: this view dispatches every one itself.
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

void CTavoloView::OnInitialUpdate() {
  m_doc.AttachView(this);
  m_doc.ShowStartList();
}

std::string CTavoloView::PageFileAddress() {
  return std::string(kFileScheme) + core::PageFilePath().string();
}

void CTavoloView::Navigate2(const std::string& address) {
  if (OnBeforeNavigate2(address)) return;
  Load(address);
}

bool CTavoloView::OnBeforeNavigate2(const std::string& address) {
  Q_EMIT beforeNavigate(QString::fromStdString(address));
  if (Contains(address, kEditMarker)) {
    m_doc.EditPage();
    return true;
  }
  if (const std::size_t pos = address.find(kLaunchMarker); pos != std::string::npos) {
    std::string target = address.substr(pos + kLaunchMarker.size());
    // A relative path names a file of the installation, wherever the viewer
    // was started from.
    if (!target.empty() && target.front() != '/' && !HasScheme(target)) {
      target = core::ModulePath(target).string();
    }
    core::OpenWithShell(target);
    return true;
  }
  // A removal link names a bookmark, which may name a book "….txt": it is
  // told apart before the book links.
  if (StartsWith(address, core::kUnmarkScheme)) {
    if (const std::optional<core::Bookmark> mark =
            core::ParseUnmarkAddress(platform::Utf8ToCp932(address).text)) {
      m_doc.RemoveBookmark(*mark);
    }
    return true;
  }
  if (address == core::kShowAllResultsAddress) {
    m_doc.ShowAllSearchResults();
    return true;
  }
  if (Contains(address, kBookMarker)) {
    OpenBookLink(address);
    return true;
  }
  if (StartsWith(address, kPageScheme)) {
    m_doc.GoToPage(platform::Utf8ToCp932(address.substr(kPageScheme.size())).text);
    return true;
  }
  if (!Contains(address, kPageFileName) && Contains(address, kWebScheme)) {
    core::OpenWithShell(address);
    return true;
  }
  return false;
}

void CTavoloView::OpenBookLink(const std::string& address) {
  const std::size_t split = address.find("::");
  std::string bookPart = address.substr(0, split);
  const std::string page = platform::Utf8ToCp932(address.substr(split + 2)).text;
  if (StartsWith(bookPart, kFileScheme)) bookPart.erase(0, kFileScheme.size());
  // The book list and the generated pages name registered books only.
  const std::string onScreen = m_doc.PageOnScreen();
  if (onScreen == core::kBookListPage || onScreen == core::kSearchResultsPage ||
      onScreen == core::kBookmarkListPage) {
    OpenListedBookLink(bookPart, page);
    return;
  }

  // The book list links name a book of the data folder ("Guide.txt::"); a
  // link with a folder names its file relative to the page file, as a
  // browser would read it. A clicked link that is not scheme-like ("ガイド.txt::")
  // arrives resolved to a file address, whose path is the book's.
  if (bookPart.find('/') == std::string::npos) {
    const std::string_view name = core::StripBookExtension(bookPart).value_or(bookPart);
    if (const std::optional<BookRef> book = ResolveBookName(name, kOpenBookCaption)) {
      m_doc.OpenBook(book->path, page);
    }
    return;
  }
  const std::filesystem::path path = bookPart.front() == '/'
                                         ? std::filesystem::path(bookPart)
                                         : core::ModulePath(core::kDataFolder) / bookPart;
  if (path.filename().native().size() > kMaxFileNameBytes || path.native().size() > kMaxPathBytes) {
    platform::ShowMessage("『" + bookPart + "』はパスが長すぎるため、ブックとして扱えません。",
                          kOpenBookCaption, platform::MsgIcon::Warning);
    return;
  }
  if (!core::BookNameForPath(path)) {
    platform::ShowMessage(
        "『" + bookPart + "』はShift-JISで表せない文字を含むため、ブックとして扱えません。",
        kOpenBookCaption, platform::MsgIcon::Warning);
    return;
  }
  m_doc.OpenBook(path, page);
}

void CTavoloView::OpenListedBookLink(const std::string& bookPart, const std::string& page) {
  // The book list names books of the data folder only. A listed name that
  // climbs out of it ("../../etc/x") is refused: the list opens nothing else.
  std::filesystem::path data = core::ModulePath(core::kDataFolder).lexically_normal();
  if (data.filename().empty()) data = data.parent_path();
  const std::filesystem::path path =
      (!bookPart.empty() && bookPart.front() == '/' ? std::filesystem::path(bookPart)
                                                    : data / bookPart)
          .lexically_normal();
  const std::string fileName = path.filename().string();
  const std::optional<std::string_view> listedName = core::StripBookExtension(fileName);
  if (path.parent_path() != data || !listedName || listedName->empty()) {
    platform::ShowMessage(
        "『" + bookPart + "』はデータフォルダにないため、ブック一覧から開けません。",
        kOpenBookCaption, platform::MsgIcon::Warning);
    return;
  }
  const std::string utf8Name(*listedName);
  const platform::Conversion name = platform::Utf8ToCp932(utf8Name);
  if (!name.ok) {
    platform::ShowMessage(
        "『" + utf8Name + "』はShift-JISで表せない文字を含むため、ブックとして扱えません。",
        kOpenBookCaption, platform::MsgIcon::Warning);
    return;
  }
  if (const std::optional<BookRef> book = ResolveListedBookName(name.text, kOpenBookCaption)) {
    m_doc.OpenBook(book->path, page);
  }
}

void CTavoloView::Load(const std::string& address) {
  std::filesystem::path file;
  std::string fragment;
  const std::string pageFile = PageFileAddress();
  if (StartsWith(address, pageFile)) {
    file = core::PageFilePath();
    const std::string rest = address.substr(pageFile.size());
    if (StartsWith(rest, "#")) fragment = rest.substr(1);
  } else if (HasScheme(address) && !StartsWith(address, kFileScheme)) {
    // The view shows local pages only; a page of another scheme (a secure web
    // address, mail) goes to the program the desktop has for it.
    core::OpenWithShell(address);
    return;
  } else {
    std::string path =
        StartsWith(address, kFileScheme) ? address.substr(kFileScheme.size()) : address;
    if (const std::size_t hash = path.find('#'); hash != std::string::npos) {
      fragment = path.substr(hash + 1);
      path.resize(hash);
    }
    file = !path.empty() && path.front() == '/' ? std::filesystem::path(path)
                                                : core::PageFilePath().parent_path() / path;
  }

  if (!IsHtmlFile(file)) {
    // Pictures, documents and programs a page links to open with the desktop.
    core::OpenWithShell(file.string());
    return;
  }
  m_currentAddress = address;
  m_baseUrl = QUrl::fromLocalFile(QString::fromStdString(file.string()));
  document()->setBaseUrl(m_baseUrl);
  // Pages are CP932 without a character-set declaration. A page that cannot
  // be read shows as an empty page, as a browser shows a missing file.
  std::string bytes;
  if (m_heldPage && file == core::PageFilePath()) {
    bytes = *m_heldPage;
  } else {
    platform::ReadWholeFile(file, bytes);
  }
  setHtml(KeepFullWidthSpaces(QString::fromStdString(platform::Cp932ToUtf8(bytes).text)));
  if (!fragment.empty()) scrollToAnchor(QString::fromStdString(fragment));
}

void CTavoloView::ShowPageBody(std::string_view body) {
  ShowHeldPage(core::PageFileBytes(ShownPartOfBody(body)));
}

void CTavoloView::ShowHeldPage(std::string page) {
  m_heldPage = std::move(page);
  Navigate2(PageFileAddress());
}

void CTavoloView::RefreshPage() {
  const std::string page = m_doc.PageOnScreen();
  if (page == core::kBookListPage) {
    ShowBookListPage();
    return;
  }
  // The search results and the bookmark list are written anew by the document.
  if ((page == core::kSearchResultsPage || page == core::kBookmarkListPage) &&
      m_doc.RefreshGeneratedPage()) {
    return;
  }
  // Through the link dispatch, so the page is rendered anew from its book.
  Navigate2(std::string(kPageScheme) + platform::Cp932ToUtf8(page).text);
}

void CTavoloView::ShowBookListPage() { ShowGeneratedPage(core::BookListPage()); }

void CTavoloView::ShowGeneratedPage(std::string page) {
  platform::OverwriteFile(core::PageFilePath(), page);
  ShowHeldPage(std::move(page));
}

void CTavoloView::PassFocusOn() { Q_EMIT bookListShown(); }

void CTavoloView::Print() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) print(&printer);
}

void CTavoloView::PrintPreview() {
  QPrinter printer;
  QPrintPreviewDialog dialog(&printer, this);
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* target) { print(target); });
  dialog.exec();
}

std::string CTavoloView::ResolveHref(const QString& href) const {
  const std::string raw = href.toStdString();
  if (StartsWith(raw, "#")) return m_currentAddress.substr(0, m_currentAddress.find('#')) + raw;
  // Commands ("now::5", "Guide.txt::") and addresses of another scheme pass
  // as written; the page's own "::" forms are scheme-like on purpose.
  if (raw.empty() || HasScheme(raw)) return raw;
  if (raw.front() == '/') return std::string(kFileScheme) + raw;
  // Anything else names a file next to the page on screen, as a browser
  // reads it.
  const std::filesystem::path page =
      m_baseUrl.isLocalFile() ? std::filesystem::path(m_baseUrl.toLocalFile().toStdString())
                              : core::PageFilePath();
  return std::string(kFileScheme) + page.parent_path().string() + "/" + raw;
}

void CTavoloView::keyPressEvent(QKeyEvent* event) {
  const int vk = VirtualKeyFromEvent(*event);
  if (RunKeyTable(vk, m_doc)) {
    event->accept();
    return;
  }
  if (vk == kVkPause) {
    // The frame hides the window on Pause.
    event->ignore();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      textCursor().hasSelection()) {
    const QString href = textCursor().charFormat().anchorHref();
    if (!href.isEmpty()) {
      event->accept();
      Navigate2(ResolveHref(href));
      return;
    }
  }
  QTextBrowser::keyPressEvent(event);
}

void CTavoloView::mousePressEvent(QMouseEvent* event) {
  m_pressedAnchor =
      event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
  QTextBrowser::mousePressEvent(event);
}

void CTavoloView::mouseReleaseEvent(QMouseEvent* event) {
  const QString anchor =
      event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
  const QString pressed = m_pressedAnchor;
  m_pressedAnchor.clear();
  // A release that ends a text selection is no click. The base selects the
  // link it activates, so the selection is looked at before it runs.
  const bool selecting = textCursor().hasSelection();
  QTextBrowser::mouseReleaseEvent(event);
  if (!anchor.isEmpty() && anchor == pressed && !selecting) Navigate2(ResolveHref(anchor));
}

QVariant CTavoloView::loadResource(int type, const QUrl& name) {
  const QUrl resolved = name.isRelative() ? m_baseUrl.resolved(name) : name;
  if (!resolved.isLocalFile()) return QTextBrowser::loadResource(type, resolved);
  QFile file(resolved.toLocalFile());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace brisca
