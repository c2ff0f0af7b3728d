#include "viewer/tavolo_doc.h"

#include <system_error>

#include "core/book.h"
#include "core/book_list.h"
#include "core/bookmarks.h"
#include "core/data_folder.h"
#include "core/render.h"
#include "core/settings.h"
#include "editor/page_edit_dlg.h"
#include "platform/cp932.h"
#include "platform/message_port.h"
#include "platform/profile_file.h"
#include "viewer/book_names.h"
#include "viewer/key_table.h"
#include "viewer/main_frame.h"
#include "viewer/menu_view.h"
#include "viewer/product_title.h"
#include "viewer/tavolo_view.h"
#include "viewer/wait_cursor.h"

namespace brisca {
namespace {

const std::string kRegisterCaption = "ブックの登録";
const std::string kDeleteCaption = "ブックの削除";
const std::string kSaveCaption = "名前をつけて保存";
const std::string kOpenBookCaption = "ブックを開く";

// Copies a book, replacing what lies at `to`; copying a file onto itself is
// nothing to do. False when the copy failed.
bool CopyBook(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  if (std::filesystem::exists(to, ec) && std::filesystem::equivalent(from, to, ec)) return true;
  CWaitCursor wait;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                    ec) &&
         !ec;
}

}  // namespace

void CTavoloDoc::DetachWindows(const CMainFrame* frame, const CMenuView* bar,
                               const CTavoloView* view) {
  if (m_pFrame == frame) m_pFrame = nullptr;
  if (m_pNavBar == bar) m_pNavBar = nullptr;
  if (m_pView == view) m_pView = nullptr;
}

void CTavoloDoc::ShowStartList() {
  m_strBookPath = core::ModulePath(core::kDefaultBookFile);
  m_strPageId.clear();
  if (m_pView != nullptr) m_pView->ShowBookListPage();
  m_bListOnScreen = true;
}

std::string CTavoloDoc::PageOnScreen() const {
  switch (m_generated) {
    case Generated::SearchResults:
      return std::string(core::kSearchResultsPage);
    case Generated::BookmarkList:
      return std::string(core::kBookmarkListPage);
    case Generated::None:
      break;
  }
  return m_bListOnScreen ? std::string(core::kBookListPage) : m_strPageId;
}

void CTavoloDoc::ResetHistory() {
  m_nHistoryMode = core::HistoryMode::NewVisit;
  core::ResetHistory();
}

void CTavoloDoc::GoToPage(const std::string& page) {
  // The bar's field hands the identifier back to ShowPageNumber, which renders
  // the page and records the visit while book-list mode still holds its old
  // value, so a visit made from the book list is recorded as its entry.
  if (m_pNavBar != nullptr) m_pNavBar->SetPageNumber(page);
  m_bBookList = false;
  UpdateTitle();
  UpdateControls();
}

void CTavoloDoc::OpenBook(const std::filesystem::path& path, const std::string& page) {
  m_strBookPath = path;
  m_bBookList = false;
  m_strBookName = BookNameOfPath(path);
  GoToPage(page);
}

void CTavoloDoc::ShowContents() {
  GoToPage(std::string());
  m_bBookList = false;
}

void CTavoloDoc::ShowBookList() {
  // The contents page the field's change would render is replaced by the
  // book list at once: only its visit is recorded.
  m_bListPending = true;
  GoToPage(std::string());
  m_bListPending = false;
  if (m_pView != nullptr) m_pView->ShowBookListPage();
  m_bListOnScreen = true;
  m_bBookList = true;
  UpdateTitle();
  UpdateControls();
  // Last, so that the bar's update does not take the focus back.
  if (m_pView != nullptr) m_pView->PassFocusOn();
}

void CTavoloDoc::ShowBookListFromView() {
  m_bBookList = true;
  ShowBookList();
}

void CTavoloDoc::OnDigitKey(int virtualKey) {
  if (!m_bBookList) {
    if (m_pNavBar != nullptr) m_pNavBar->AppendDigit(virtualKey);
    return;
  }
  const std::string name = core::ListedBookName(platform::ProfileBatch(core::SettingsPath()),
                                                DigitOfVirtualKey(virtualKey) + 1);
  if (name.empty()) return;
  if (const std::optional<BookRef> book = ResolveListedBookName(name, kOpenBookCaption)) {
    OpenBook(book->path, std::string());
  }
}

bool CTavoloDoc::ShowPageNumber(const std::string& text) {
  // The history's free-slot marker and an identifier too long to be one show
  // the contents page; that call empties the field and comes back here.
  if (text == core::kFreeSlot || text.size() > core::kMaxPageIdBytes) {
    GoToPage(std::string());
    return false;
  }
  m_strPageId = text;
  // The page on screen and the visit go into the settings file together: one
  // rewrite of it per page shown instead of two.
  platform::ProfileBatch settings(core::SettingsPath());
  m_generated = Generated::None;
  m_lastResults.reset();
  if (!m_bListPending) {
    m_strPageHtml = core::PageToHtml(text, m_strBookPath, settings, &m_pageIndex);
    core::WritePageFile(m_strPageHtml);
    m_bPageBookmarked = core::IsBookmarked(settings, {CurrentBookName(), text});
    if (m_pView != nullptr) m_pView->ShowPageBody(m_strPageHtml);
    m_bListOnScreen = false;
  }
  // While the book list is on screen the visit is the book list's entry.
  if (m_bBookList) {
    core::RecordVisit(std::string(), std::string(), m_nHistoryMode, settings);
  } else {
    core::RecordVisit(m_strBookName, text, m_nHistoryMode, settings);
  }
  // What is on screen is display state: renamed into place, not flushed.
  settings.Commit(platform::Durability::Rename);
  return true;
}

void CTavoloDoc::StepHistory(core::HistoryMode direction) {
  m_nHistoryMode = direction;
  const core::HistoryTarget target = core::ReadHistoryStep(direction);
  if (target.search) {
    ShowSearchResults(*target.search);
  } else if (target.bookmarks) {
    ShowBookmarkList();
  } else if (target.bookList) {
    ShowBookList();
  } else {
    // An entry of another book reopens that book, so the page shown is the
    // page the reader saw there. An entry without a name was made on the
    // default book, before any book was opened.
    if (target.bookName != m_strBookName) {
      if (target.bookName.empty()) {
        m_strBookPath = core::ModulePath(core::kDefaultBookFile);
      } else if (const std::optional<BookRef> book =
                     ResolveListedBookName(target.bookName, kOpenBookCaption)) {
        m_strBookPath = book->path;
      }
    }
    m_strBookName = target.bookName;
    GoToPage(target.pageId);
  }
  m_nHistoryMode = core::HistoryMode::NewVisit;
}

void CTavoloDoc::OnRegisterBook() {
  platform::FileDialogRequest request;
  request.caption = kRegisterCaption;
  request.filterName = "テキスト形式(*.txt)";
  request.filterPattern = "*.txt";
  request.initialDir = core::ModulePath(core::kDataFolder);
  request.initialName = "*.txt";
  request.defaultExtension = "txt";
  const std::optional<std::filesystem::path> source = platform::Ui().ChooseFile(request);
  if (!source) return;

  // The book name is the chosen file's name before its last ".". Its copy in
  // the data folder is always name + ".txt", the file the book list opens.
  const std::string fileName = source->filename().string();
  const std::size_t dot = fileName.rfind('.');
  const std::string utf8Name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  const std::optional<BookRef> book = ResolveBookName(utf8Name, kRegisterCaption);
  if (!book) return;
  const std::string screenName = Cp932ForScreen(book->name);

  bool listed = false;
  bool full = false;
  {
    const platform::ProfileBatch settings(core::SettingsPath());
    listed = core::FindListedBook(settings, book->name) != 0;
    full = core::ListedBookCount(settings) >= core::kMaxRegisteredBooks;
  }

  if (listed) {
    const platform::MsgResult answer = platform::ShowMessage(
        "ブックファイル『" + screenName + "』は既に登録されています。\n上書きしますか？",
        kRegisterCaption, platform::MsgIcon::Question, platform::MsgButtons::YesNo);
    if (answer != platform::MsgResult::Yes) {
      OpenBook(book->path, std::string());
      return;
    }
  } else if (full) {
    // A full list is said plainly; nothing is copied and the list stays.
    platform::ShowMessage("登録できるブックは" + std::to_string(core::kMaxRegisteredBooks) +
                              "冊までです。ブックファイル『" + screenName +
                              "』は登録できませんでした。",
                          kRegisterCaption, platform::MsgIcon::Warning);
    return;
  }

  // The copy comes before the list entry, so a book that could not be copied
  // is never listed or announced as registered.
  if (!CopyBook(*source, book->path)) {
    platform::ShowMessage(
        "ブックファイル『" + screenName + "』をデータフォルダにコピーできませんでした。",
        kRegisterCaption, platform::MsgIcon::Warning);
    return;
  }
  if (!listed) {
    platform::ProfileBatch settings(core::SettingsPath());
    core::AddListedBook(settings, book->name);
    settings.Commit();
    platform::ShowMessage("ブックファイル『" + screenName + "』を登録しました。", kRegisterCaption,
                          platform::MsgIcon::Information);
  }

  if (m_bBookList) {
    if (m_pView != nullptr) m_pView->RefreshPage();
  } else {
    OpenBook(book->path, std::string());
  }
}

void CTavoloDoc::OnDeleteBook() {
  if (m_strBookName.empty()) return;
  const platform::MsgResult answer = platform::ShowMessage(
      "『" + Cp932ForScreen(m_strBookName) + "』を削除します。よろしいですか？", kDeleteCaption,
      platform::MsgIcon::Question, platform::MsgButtons::YesNo, 1);
  if (answer != platform::MsgResult::Yes) return;

  {
    platform::ProfileBatch settings(core::SettingsPath());
    if (core::RemoveListedBook(settings, m_strBookName)) settings.Commit();
  }
  ShowBookList();
}

void CTavoloDoc::OnSaveBookAs() {
  platform::FileDialogRequest request;
  request.save = true;
  request.caption = kSaveCaption;
  request.filterName = "ブックファイル(*.txt)";
  request.filterPattern = "*.txt";
  // Beside the program, as always, unless the user may not write there.
  request.initialDir =
      core::DataFolder().perUser ? core::DataFolder().folder : core::GetModuleDir();
  request.initialName = "*.txt";
  request.defaultExtension = "txt";
  request.confirmOverwrite = true;
  const std::optional<std::filesystem::path> target = platform::Ui().ChooseFile(request);
  if (!target) return;
  if (!CopyBook(m_strBookPath, *target)) {
    platform::ShowMessage("ブックを『" + target->string() + "』に保存できませんでした。",
                          kSaveCaption, platform::MsgIcon::Warning);
  }
}

void CTavoloDoc::SetTextSize(int size) {
  platform::ProfileBatch settings(core::SettingsPath());
  settings.WriteString(core::kSectionSystem, core::kKeySize, core::IntToString(size));
  settings.Commit(platform::Durability::Rename);
  if (m_pView != nullptr) m_pView->RefreshPage();
}

void CTavoloDoc::CycleTextSize() {
  platform::ProfileBatch settings(core::SettingsPath());
  const std::uint32_t size = settings.ReadInt(core::kSectionSystem, core::kKeySize, 0);
  // The button cycles small, medium, large; any other stored step starts over.
  int next = 0;
  if (size == 0) {
    next = 1;
  } else if (size == 1) {
    next = 3;
  }
  settings.WriteString(core::kSectionSystem, core::kKeySize, core::IntToString(next));
  settings.Commit(platform::Durability::Rename);
  if (m_pView != nullptr) m_pView->RefreshPage();
}

void CTavoloDoc::EditPage() {
  // Owned by the main window, the editor opens centred over it and stays above it.
  CPageEditDlg dialog(m_pFrame);
  dialog.SetBookPath(m_strBookPath);
  dialog.exec();
  // Whatever closed the editor, a saved change shows at once.
  if (m_pView != nullptr) m_pView->RefreshPage();
}

void CTavoloDoc::OnPrint() {
  if (m_pView != nullptr) m_pView->Print();
}

void CTavoloDoc::OnPrintPreview() {
  if (m_pView != nullptr) m_pView->PrintPreview();
}

void CTavoloDoc::UpdateTitle() {
  if (m_pFrame == nullptr) return;
  std::string title = GetProductTitle();
  if (!m_bBookList && !m_strBookName.empty()) title += " - " + Cp932ForScreen(m_strBookName);
  m_pFrame->setWindowTitle(QString::fromStdString(title));
}

void CTavoloDoc::UpdateControls() {
  if (m_pNavBar != nullptr) m_pNavBar->UpdateControls();
}

}  // namespace brisca
