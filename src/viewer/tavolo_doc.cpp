#include "viewer/tavolo_doc.h"

#include <system_error>

#include "core/settings.h"
#include "editor/page_edit_dlg.h"
#include "platform/cp932.h"
#include "platform/message_port.h"
#include "viewer/book_names.h"
#include "viewer/key_table.h"
#include "viewer/main_frame.h"
#include "viewer/menu_view.h"
#include "viewer/product_title.h"
#include "viewer/quit_request.h"
#include "viewer/tavolo_view.h"
#include "viewer/wait_cursor.h"

namespace brisca {
namespace {

constexpr int kExitStatus = 1;
const std::string kRegisterCaption = "ブックの登録";
const std::string kDeleteCaption = "ブックの削除";
const std::string kSaveCaption = "名前をつけて保存";

std::string BookKey(int index) { return core::IntToString(index); }

std::string ListedBook(int index) {
  return core::ReadIniString(core::SettingsPath(), core::kSectionBook, BookKey(index));
}

int ListedBookCount() {
  return static_cast<int>(
      core::ReadIniInt(core::SettingsPath(), core::kSectionBook, core::kKeyBookCount, 0));
}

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

void CTavoloDoc::GoToPage(const std::string& page) {
  // The bar's change handler stores the identifier, renders the page and
  // records the visit while book-list mode still holds its old value, so a
  // visit made from the book list is recorded as the book list's entry.
  if (m_pNavBar != nullptr) m_pNavBar->SetPageNumber(page);
  m_bBookList = false;
  UpdateTitle();
  if (m_pNavBar != nullptr) m_pNavBar->UpdateControls();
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
  GoToPage(std::string());
  if (m_pView != nullptr) m_pView->ShowBookListPage();
  m_bBookList = true;
  UpdateTitle();
  if (m_pNavBar != nullptr) m_pNavBar->UpdateControls();
}

void CTavoloDoc::OnDigitKey(int virtualKey) {
  const int digit = virtualKey >= kVkNumpad0 ? virtualKey - kVkNumpad0 : virtualKey - kVk0;
  if (!m_bBookList) {
    if (m_pNavBar != nullptr) m_pNavBar->AppendDigit(virtualKey);
    return;
  }
  const std::string name = ListedBook(digit + 1);
  if (name.empty()) return;
  if (const std::optional<BookRef> book = ResolveListedBookName(name, "ブックを開く")) {
    OpenBook(book->path, std::string());
  }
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

  const int count = ListedBookCount();
  bool listed = false;
  for (int i = 1; i <= count && !listed; ++i) listed = ListedBook(i) == book->name;

  if (listed) {
    const platform::MsgResult answer = platform::ShowMessage(
        "ブックファイル『" + screenName + "』は既に登録されています。\n上書きしますか？",
        kRegisterCaption, platform::MsgIcon::Question, platform::MsgButtons::YesNo);
    if (answer != platform::MsgResult::Yes) {
      OpenBook(book->path, std::string());
      return;
    }
  } else if (count >= static_cast<int>(core::kMaxRegisteredBooks)) {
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
    core::WriteIniString(core::SettingsPath(), core::kSectionBook, BookKey(count + 1), book->name);
    core::WriteIniInt(core::SettingsPath(), core::kSectionBook, core::kKeyBookCount, count + 1);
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

  const int count = ListedBookCount();
  int found = 0;
  for (int i = 1; i <= count && found == 0; ++i) {
    if (ListedBook(i) == m_strBookName) found = i;
  }
  if (found != 0) {
    const auto settings = core::SettingsPath();
    for (int j = found + 1; j <= count; ++j) {
      core::WriteIniString(settings, core::kSectionBook, BookKey(j - 1), ListedBook(j));
    }
    core::WriteIniString(settings, core::kSectionBook, BookKey(count), "");
    core::WriteIniInt(settings, core::kSectionBook, core::kKeyBookCount, count - 1);
  }
  ShowBookList();
}

void CTavoloDoc::OnSaveBookAs() {
  platform::FileDialogRequest request;
  request.save = true;
  request.caption = kSaveCaption;
  request.filterName = "ブックファイル(*.txt)";
  request.filterPattern = "*.txt";
  request.initialDir = core::GetModuleDir();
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
  core::WriteIniInt(core::SettingsPath(), core::kSectionSystem, core::kKeySize, size);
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

void CTavoloDoc::OnAppExit() {
  std::error_code ec;
  std::filesystem::remove(core::PageFilePath(), ec);
  RequestQuit(kExitStatus);
}

void CTavoloDoc::ResetHistory() { core::ResetHistory(); }

void CTavoloDoc::RecordVisit(const std::string& bookName, const std::string& pageId,
                             core::HistoryMode mode, platform::ProfileBatch& settings) {
  core::RecordVisit(bookName, pageId, mode, settings);
}

void CTavoloDoc::UpdateTitle() {
  if (m_pFrame == nullptr) return;
  std::string title = GetProductTitle();
  if (!m_bBookList && !m_strBookName.empty()) title += " - " + Cp932ForScreen(m_strBookName);
  m_pFrame->setWindowTitle(QString::fromStdString(title));
}

}  // namespace brisca
