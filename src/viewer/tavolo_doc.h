#pragma once

// The viewer's single document: which book is open, which page of it is on
// screen, whether the book list is shown instead, and which way the reading
// history is being walked. Every way to a page ends in GoToPage, OpenBook,
// ShowContents or ShowBookList. It also keeps the list of registered books in
// section "book" of the settings file.
//
// The document owns no windows; the view, the navigation bar and the frame
// set the pointers to themselves when they are created.

#include <filesystem>
#include <string>

#include "core/history.h"
#include "platform/profile_file.h"

namespace brisca {

class CTavoloView;
class CMenuView;
class CMainFrame;

class CTavoloDoc {
 public:
  CTavoloDoc() = default;
  CTavoloDoc(const CTavoloDoc&) = delete;
  CTavoloDoc& operator=(const CTavoloDoc&) = delete;

  // The one road to a page: the identifier (CP932) goes into the navigation
  // bar's page-number field, whose change handler renders, shows and records
  // the page; then book-list mode ends and the window title names the book.
  void GoToPage(const std::string& page);
  // Makes `path` the current book and goes to `page` of it.
  void OpenBook(const std::filesystem::path& path, const std::string& page);
  void ShowBookList();
  void ShowContents();
  // A digit key (48-57 or 96-105): appends to the page number, or in book-list
  // mode opens the book listed under that number.
  void OnDigitKey(int virtualKey);

  void OnRegisterBook();
  void OnDeleteBook();
  void OnSaveBookAs();
  void SetTextSize(int size);
  void EditPage();
  void OnPrint();
  void OnPrintPreview();
  // Deletes the page file and ends the program with status 1.
  void OnAppExit();

  void ResetHistory();
  void RecordVisit(const std::string& bookName, const std::string& pageId, core::HistoryMode mode,
                   platform::ProfileBatch& settings);

  // The frame's title for what is on screen.
  void UpdateTitle();

  CTavoloView* m_pView = nullptr;
  CMenuView* m_pNavBar = nullptr;
  CMainFrame* m_pFrame = nullptr;
  std::filesystem::path m_strBookPath;
  std::string m_strPageId;    // CP932, at most 10 bytes; empty for the contents page
  std::string m_strPageHtml;  // the rendered body of the page on screen
  std::string m_strBookName;  // CP932; empty until a book is opened
  core::HistoryMode m_nHistoryMode = core::HistoryMode::NewVisit;
  bool m_bBookList = false;
};

}  // namespace brisca
