#pragma once

// The page pane: shows the page file data/temp.htm and turns every link of a
// page into a command. Every navigation (a click, a link activated from the
// keyboard, a navigation the program starts, also one started from inside
// the dispatch) passes through OnBeforeNavigate2 with the address as the page
// wrote it; a fragment-only address is resolved against the page file's
// address first, so "#編集" arrives as file:///…/data/temp.htm#編集.

#include <QTextBrowser>
#include <QUrl>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisca {

class CTavoloDoc;

// The most of a page body the view lays out. The page file holds every byte;
// beyond this the toolkit's layout would hold up the window for minutes.
inline constexpr std::size_t kMaxShownBodyBytes = 512 * 1024;

// The part of a page body (CP932) the view shows: all of it when it fits,
// otherwise its start up to a line end (or a tag start) within
// kMaxShownBodyBytes, followed by a notice that the page is too long to show
// whole.
std::string ShownPartOfBody(std::string_view body);

class CTavoloView : public QTextBrowser {
  Q_OBJECT

 public:
  explicit CTavoloView(CTavoloDoc& doc, QWidget* parent = nullptr);

  // Once at start: hands the view to the document, makes the default book
  // current and shows the book list.
  void OnInitialUpdate();

  // Navigates to `address` (UTF-8): the link dispatch runs first and may
  // cancel; otherwise the address is loaded.
  void Navigate2(const std::string& address);
  // The link dispatch; true when the navigation is cancelled (the address
  // was a command).
  bool OnBeforeNavigate2(const std::string& address);

  // Shows a rendered page body, as the page file holds it after
  // core::WritePageFile(body), from memory: a page file that could not be
  // written does not blank the page, and a huge body shows only its start.
  void ShowPageBody(std::string_view body);
  // Shows again what is on screen: the book list written anew, or the current
  // page rendered anew (and recorded as a visit).
  void RefreshPage();
  // Writes and shows the book list.
  void ShowBookListPage();
  // Writes a generated page (whole-page CP932 bytes: the book list, search
  // results, bookmarks) into the page file and shows it from memory, so a page
  // file that cannot be written does not blank it.
  void ShowGeneratedPage(std::string page);
  // Hands the focus to the other pane (bookListShown); the document calls it
  // once the book list is on screen and the bar has been updated.
  void PassFocusOn();

  void Print();
  void PrintPreview();

  // The page file's address, "file://" + its path.
  static std::string PageFileAddress();
  // The address last loaded.
  const std::string& CurrentAddress() const { return m_currentAddress; }

 Q_SIGNALS:
  // Every navigation, before the dispatch looks at it.
  void beforeNavigate(const QString& address);
  // The book list is on screen; the focus belongs to the other pane now.
  void bookListShown();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  // The address a link's href names: fragment-only hrefs point into the page
  // on screen, a path without a scheme names a file beside it.
  std::string ResolveHref(const QString& href) const;
  void Load(const std::string& address);
  void OpenBookLink(const std::string& address);
  // A link on the book list: opens the listed book it names in the data
  // folder, or refuses with a message.
  void OpenListedBookLink(const std::string& bookPart, const std::string& page);
  // Keeps `page` (whole-page CP932 bytes) as what the page file's address
  // shows, and shows it.
  void ShowHeldPage(std::string page);

  CTavoloDoc& m_doc;
  QString m_pressedAnchor;
  std::string m_currentAddress;
  QUrl m_baseUrl;
  // What the page file's address shows; nullopt reads the file.
  std::optional<std::string> m_heldPage;
};

}  // namespace brisca
