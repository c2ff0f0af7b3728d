// The document's search and bookmark operations: the two generated pages
// (search results, bookmark list), their history entries and the bookmark
// toggle.

#include "core/bookmarks.h"
#include "core/render.h"
#include "core/search_page.h"
#include "core/settings.h"
#include "platform/message_port.h"
#include "platform/profile_file.h"
#include "viewer/book_names.h"
#include "viewer/main_frame.h"
#include "viewer/menu_view.h"
#include "viewer/search_dlg.h"
#include "viewer/tavolo_doc.h"
#include "viewer/tavolo_view.h"
#include "viewer/wait_cursor.h"

namespace brisca {
namespace {

const std::string kSearchCaption = "検索";
const std::string kBookmarkCaption = "しおり";

std::string SettingsFileForScreen() { return core::SettingsPath().string(); }

}  // namespace

std::string CTavoloDoc::CurrentBookName() const {
  // Before any book is opened the default book is current; it goes by its
  // file's name.
  return m_strBookName.empty() ? BookNameOfPath(m_strBookPath) : m_strBookName;
}

void CTavoloDoc::OnSearch() {
  // The book list the viewer starts on is on screen before book-list mode is
  // ever set.
  const bool bookList = m_bBookList || m_bListOnScreen;
  CSearchDlg dialog(!bookList && m_generated != Generated::BookmarkList,
                    bookList || (m_lastResults && m_lastResults->query.allBooks), m_pFrame);
  if (dialog.exec() != QDialog::Accepted) return;
  core::SearchQuery query;
  query.words = dialog.Words();
  query.allBooks = dialog.AllBooks();
  if (!query.allBooks) query.bookName = CurrentBookName();
  ShowSearchResults(query);
}

void CTavoloDoc::ShowSearchResults(const core::SearchQuery& query) {
  // Results of one book make it the current book, so their "now::" links
  // open its pages, also when they come back from the history.
  if (!query.allBooks && query.bookName != CurrentBookName()) {
    const std::optional<BookRef> book = ResolveListedBookName(query.bookName, kSearchCaption);
    if (!book) return;
    m_strBookPath = book->path;
    m_strBookName = book->name;
  }
  core::SearchResults results;
  {
    CWaitCursor wait;
    results = core::RunSearch(query, m_strBookPath);
  }
  m_resultLines = core::kResultLinesShown;
  std::string page = core::SearchResultsPage(results, m_resultLines);
  m_lastResults = std::move(results);
  {
    platform::ProfileBatch settings(core::SettingsPath());
    core::RecordVisitEntry(core::SearchHistoryEntry(query), m_nHistoryMode, settings);
    settings.Commit();
  }
  ShowGenerated(Generated::SearchResults, std::move(page));
}

void CTavoloDoc::ShowBookmarkList() {
  std::string page = core::BookmarkListPage();
  m_lastResults.reset();
  {
    platform::ProfileBatch settings(core::SettingsPath());
    core::RecordVisitEntry(core::kBookmarkListEntry, m_nHistoryMode, settings);
    settings.Commit();
  }
  ShowGenerated(Generated::BookmarkList, std::move(page));
}

void CTavoloDoc::ShowGenerated(Generated kind, std::string page) {
  m_generated = kind;
  m_bBookList = false;
  m_bListOnScreen = false;
  // The field empties without showing a page: a digit typed next starts a
  // page number afresh.
  if (m_pNavBar != nullptr) m_pNavBar->ClearPageNumber();
  if (m_pView != nullptr) m_pView->ShowGeneratedPage(std::move(page));
  UpdateTitle();
  UpdateControls();
}

bool CTavoloDoc::RefreshGeneratedPage() {
  std::string page;
  switch (m_generated) {
    case Generated::SearchResults:
      // The results stay as found; only the text size of their page changes.
      if (!m_lastResults) return false;
      page = core::SearchResultsPage(*m_lastResults, m_resultLines);
      break;
    case Generated::BookmarkList:
      page = core::BookmarkListPage();
      break;
    case Generated::None:
      return false;
  }
  if (m_pView != nullptr) m_pView->ShowGeneratedPage(std::move(page));
  return true;
}

void CTavoloDoc::ShowAllSearchResults() {
  if (m_generated != Generated::SearchResults) return;
  m_resultLines = core::kAllResultLines;
  CWaitCursor wait;
  RefreshGeneratedPage();
}

void CTavoloDoc::ToggleBookmark() {
  if (!IsBookPage()) {
    platform::ShowMessage("しおりはブックのページに挟めます。", kBookmarkCaption,
                          platform::MsgIcon::Information);
    return;
  }
  const core::Bookmark mark{CurrentBookName(), m_strPageId};
  switch (core::ToggleBookmark(mark)) {
    case core::BookmarkChange::Added:
      m_bPageBookmarked = true;
      break;
    case core::BookmarkChange::Removed:
      m_bPageBookmarked = false;
      break;
    case core::BookmarkChange::Full:
      platform::ShowMessage("しおりは" + std::to_string(core::kMaxBookmarks) +
                                "個までです。\nしおり一覧から不要なしおりを外してください。",
                            kBookmarkCaption, platform::MsgIcon::Warning);
      return;
    case core::BookmarkChange::Refused:
      platform::ShowMessage("このページにはしおりを挟めません。", kBookmarkCaption,
                            platform::MsgIcon::Warning);
      return;
    case core::BookmarkChange::WriteFailed:
      platform::ShowMessage("設定ファイル『" + SettingsFileForScreen() +
                                "』に書き込めないため、しおりを変更できませんでした。",
                            kBookmarkCaption, platform::MsgIcon::Warning);
      return;
  }
  UpdateControls();
}

void CTavoloDoc::RemoveBookmark(const core::Bookmark& mark) {
  if (!core::RemoveBookmark(mark)) {
    platform::ShowMessage("設定ファイル『" + SettingsFileForScreen() +
                              "』に書き込めないため、しおりを外せませんでした。",
                          kBookmarkCaption, platform::MsgIcon::Warning);
    return;
  }
  if (m_generated == Generated::BookmarkList) RefreshGeneratedPage();
}

}  // namespace brisca
