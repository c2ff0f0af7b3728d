#pragma once

// The viewer's single document: which book is open, which page of it is on
// screen, whether the book list is shown instead, and which way the reading
// history is being walked. Every way to a page ends in GoToPage, OpenBook,
// ShowContents or ShowBookList; the navigation bar's page-number field only
// hands its text to ShowPageNumber. It also keeps the list of registered books
// in section "book" of the settings file.
//
// The state is the document's alone: the windows read it through the
// accessors and change it through the operations. The document owns no
// windows; the view, the navigation bar and the frame attach themselves when
// they are created.

#include <filesystem>
#include <optional>
#include <string>

#include "core/history.h"
#include "core/page_index.h"
#include "core/search_page.h"

namespace brisca::core {
struct Bookmark;
}

namespace brisca {

class CTavoloView;
class CMenuView;
class CMainFrame;

class CTavoloDoc {
 public:
  CTavoloDoc() = default;
  CTavoloDoc(const CTavoloDoc&) = delete;
  CTavoloDoc& operator=(const CTavoloDoc&) = delete;

  void AttachView(CTavoloView* view) { m_pView = view; }
  void AttachNavBar(CMenuView* bar) { m_pNavBar = bar; }
  void AttachFrame(CMainFrame* frame) { m_pFrame = frame; }
  // Forgets whichever of these windows the document holds.
  void DetachWindows(const CMainFrame* frame, const CMenuView* bar, const CTavoloView* view);

  // At start: the default book is current, on its contents page, and the
  // book list is shown; ResetHistory empties the reading history.
  void ShowStartList();
  void ResetHistory();

  // The one road to a page: the identifier (CP932) goes into the navigation
  // bar's page-number field, which hands it back to ShowPageNumber; then
  // book-list mode ends and the window title names the book.
  void GoToPage(const std::string& page);
  // Makes `path` the current book and goes to `page` of it.
  void OpenBook(const std::filesystem::path& path, const std::string& page);
  void ShowBookList();
  // The book list asked for from the page view: the visit is recorded as the
  // book list's entry rather than the current book's contents page.
  void ShowBookListFromView();
  void ShowContents();
  // A digit key (48-57 or 96-105): appends to the page number, or in book-list
  // mode opens the book listed under that number.
  void OnDigitKey(int virtualKey);

  // The page-number field's text (CP932) changed: renders that page of the
  // current book into the page file, has the view show it and records the
  // visit. The history's free-slot marker and a text too long to be an
  // identifier go to the contents page instead (GoToPage with the empty
  // identifier); false then, and the caller has nothing more to do.
  bool ShowPageNumber(const std::string& text);
  // One step back or forward through the reading history: the book list, or
  // the entry's page (reopening the entry's book when it is another one).
  void StepHistory(core::HistoryMode direction);

  void OnRegisterBook();
  void OnDeleteBook();
  void OnSaveBookAs();
  void SetTextSize(int size);
  // The text-size button: small, medium, large, then small again.
  void CycleTextSize();
  void EditPage();
  void OnPrint();
  void OnPrintPreview();

  // Search and bookmarks (search_commands.cpp). The search results and the
  // bookmark list are generated pages: shown like the book list, but digits
  // typed on them type a page number of the current book.
  enum class Generated { None, SearchResults, BookmarkList };
  // Asks for the words and the books to look in, then shows the results.
  void OnSearch();
  // Runs the search and shows its results page; records the results' history
  // entry in the current history mode.
  void ShowSearchResults(const core::SearchQuery& query);
  void ShowBookmarkList();
  // Puts a bookmark on the page on screen, or takes it off.
  void ToggleBookmark();
  // A removal link of the bookmark list: takes the mark off and shows the
  // list anew.
  void RemoveBookmark(const core::Bookmark& mark);
  // Writes the generated page on screen anew (at the current text size) and
  // shows it; false when no generated page is on screen.
  bool RefreshGeneratedPage();
  // The last line of long search results: lists every page found.
  void ShowAllSearchResults();

  // Publishing the current book (export_commands.cpp).
  void OnExportSite();
  void OnExportPdf();

  bool IsBookList() const { return m_bBookList; }
  const std::filesystem::path& BookPath() const { return m_strBookPath; }
  // CP932; empty until a book is opened.
  const std::string& BookName() const { return m_strBookName; }
  // CP932, at most 10 bytes; empty for the contents page.
  const std::string& PageId() const { return m_strPageId; }
  CMenuView* NavBar() const { return m_pNavBar; }
  // What is on screen in the settings' page key form: core::kBookListPage,
  // core::kSearchResultsPage, core::kBookmarkListPage or the page identifier.
  // Kept here rather than read back from the settings file, which may not be
  // writable.
  std::string PageOnScreen() const;
  Generated GeneratedPage() const { return m_generated; }
  // A page of a book is on screen: neither the book list nor a generated page.
  bool IsBookPage() const { return !m_bBookList && m_generated == Generated::None; }
  // The page on screen carries a bookmark.
  bool IsPageBookmarked() const { return IsBookPage() && m_bPageBookmarked; }

 private:
  // The frame's title for what is on screen.
  void UpdateTitle();
  void UpdateControls();
  // The name a bookmark or a one-book search gives the current book.
  std::string CurrentBookName() const;
  // Shows a generated page (its bytes, also written into the page file).
  void ShowGenerated(Generated kind, std::string page);

  CTavoloView* m_pView = nullptr;
  CMenuView* m_pNavBar = nullptr;
  CMainFrame* m_pFrame = nullptr;
  std::filesystem::path m_strBookPath;
  std::string m_strPageId;
  std::string m_strPageHtml;    // the rendered body of the page on screen
  core::PageIndex m_pageIndex;  // where the pages of the book on screen start
  std::string m_strBookName;
  core::HistoryMode m_nHistoryMode = core::HistoryMode::NewVisit;
  bool m_bBookList = false;
  // The book list is on screen, also the one the viewer starts on, which
  // book-list mode does not cover.
  bool m_bListOnScreen = false;
  Generated m_generated = Generated::None;
  bool m_bPageBookmarked = false;
  std::optional<core::SearchResults> m_lastResults;     // on screen while m_generated says so
  std::size_t m_resultLines = core::kResultLinesShown;  // pages the results page lists
  // Set while ShowBookList empties the page-number field.
  bool m_bListPending = false;
};

}  // namespace brisca
