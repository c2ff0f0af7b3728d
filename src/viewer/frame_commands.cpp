// The viewer's one command table and what the main frame builds from it: the
// menus, the dispatch of a command to its handler and the greying of the
// commands that need a page on screen.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "viewer/about_dlg.h"
#include "viewer/commands.h"
#include "viewer/main_frame.h"
#include "viewer/menu_view.h"
#include "viewer/tavolo_doc.h"

namespace brisca {

// Hidden rows get no menu item; their action is added to the window, so only their shortcut
// reaches them.
enum class CMainFrame::MenuPlace { File, Edit, View, TextSize, Bookmark, Help, Hidden };
// Read only by OnUpdateCommandUI, which skips Always rows, so those are never greyed.
enum class CMainFrame::Enabled {
  Always,
  PageOnScreen,  // grey while the book list is on screen
  BookPage,      // grey while the book list or a generated page is on screen
};

// One menu item (two items may carry one command). The first row of a
// command names its handler for the dispatch.
struct CMainFrame::Command {
  int id;
  MenuPlace menu;
  const char* text;
  const char* shortcut;  // portable key text, or nullptr
  // Null on a second row of a command: OnCommand passes over it and runs the row that has one,
  // while BuildMenus still gives the row its own item.
  void (*handler)(CMainFrame& frame);
  Enabled enabled;
  bool separatorBefore;
  bool onlyWithoutTray;  // the File menu's exit stands in for the tray menu's
};

// Built on the first call and kept from then on; the row order is the order of the items within
// each menu. kIdBack and kIdForward each have two rows, so each shows twice in the View menu and
// both items grey together. With two panes NextPane toggles between them, so Shift+F6 runs the
// same call as F6.
std::span<const CMainFrame::Command> CMainFrame::Commands() {
  static const Command kCommands[] = {
      {kIdRegisterBook, MenuPlace::File, "ブックの登録(&O)...", nullptr,
       [](CMainFrame& f) { f.m_doc.OnRegisterBook(); }, Enabled::Always, false, false},
      {kIdSaveBookAs, MenuPlace::File, "名前を付けてブックを保存(&S)...", nullptr,
       [](CMainFrame& f) { f.m_doc.OnSaveBookAs(); }, Enabled::PageOnScreen, false, false},
      {kIdDeleteBook, MenuPlace::File, "表示中のブックを削除", nullptr,
       [](CMainFrame& f) { f.m_doc.OnDeleteBook(); }, Enabled::PageOnScreen, false, false},
      {kIdExportSite, MenuPlace::File, "Webページに書き出す(&W)...", nullptr,
       [](CMainFrame& f) { f.m_doc.OnExportSite(); }, Enabled::BookPage, true, false},
      {kIdExportPdf, MenuPlace::File, "PDFに書き出す(&D)...", nullptr,
       [](CMainFrame& f) { f.m_doc.OnExportPdf(); }, Enabled::BookPage, false, false},
      {kIdFilePrint, MenuPlace::File, "印刷(&P)...", "Ctrl+P",
       [](CMainFrame& f) { f.m_doc.OnPrint(); }, Enabled::Always, true, false},
      {kIdPrintPreview, MenuPlace::File, "印刷プレビュー(&V)...", nullptr,
       [](CMainFrame& f) { f.m_doc.OnPrintPreview(); }, Enabled::Always, false, false},
      {kIdClose, MenuPlace::File, "閉じる(&X)", nullptr, [](CMainFrame& f) { f.ToggleShow(); },
       Enabled::Always, true, false},
      {kIdTrayExit, MenuPlace::File, "終了(&Q)...", nullptr, [](CMainFrame& f) { f.OnTrayExit(); },
       Enabled::Always, false, true},

      {kIdEditPage, MenuPlace::Edit, "ページの編集(&E)...", nullptr,
       [](CMainFrame& f) { f.m_doc.EditPage(); }, Enabled::PageOnScreen, false, false},
      {kIdSearch, MenuPlace::Edit, "検索(&F)...", "Ctrl+F",
       [](CMainFrame& f) { f.m_doc.OnSearch(); }, Enabled::Always, true, false},

      // From the page view the visit is recorded as the book list's entry; from
      // the bar as the current book's contents page.
      {kIdBookList, MenuPlace::View, "ﾌﾞｯｸ一覧(&B)", nullptr,
       [](CMainFrame& f) {
         // The pane last clicked or chosen with F6 decides which book-list call is made.
         if (f.m_activePane == Pane::View) {
           f.m_doc.ShowBookListFromView();
         } else {
           f.m_doc.ShowBookList();
         }
       },
       Enabled::PageOnScreen, false, false},
      {kIdContents, MenuPlace::View, "目次(&T)", nullptr,
       [](CMainFrame& f) { f.m_doc.ShowContents(); }, Enabled::PageOnScreen, false, false},
      // The menu's previous and next page walk the history, as back and forward do.
      {kIdBack, MenuPlace::View, "前ﾍﾟｰｼﾞ(&B)", nullptr, [](CMainFrame& f) { f.m_bar->OnBack(); },
       Enabled::PageOnScreen, true, false},
      {kIdForward, MenuPlace::View, "次ﾍﾟｰｼﾞ(&N)", nullptr,
       [](CMainFrame& f) { f.m_bar->OnForward(); }, Enabled::PageOnScreen, false, false},
      {kIdBack, MenuPlace::View, "戻る(&Y)", nullptr, nullptr, Enabled::PageOnScreen, false, false},
      {kIdForward, MenuPlace::View, "進む(&Z)", nullptr, nullptr, Enabled::PageOnScreen, false,
       false},
      {kIdTextLarge, MenuPlace::TextSize, "大(&L)", nullptr,
       [](CMainFrame& f) { f.m_doc.SetTextSize(kTextSizeLarge); }, Enabled::Always, false, false},
      {kIdTextMedium, MenuPlace::TextSize, "中(&M)", nullptr,
       [](CMainFrame& f) {
         // Medium is the one size that differs by pane: the page view passes kTextSizeMediumView,
         // the bar kTextSizeMediumBar.
         f.m_doc.SetTextSize(f.m_activePane == Pane::View ? kTextSizeMediumView
                                                          : kTextSizeMediumBar);
       },
       Enabled::Always, false, false},
      {kIdTextSmall, MenuPlace::TextSize, "小(&S)", nullptr,
       [](CMainFrame& f) { f.m_doc.SetTextSize(kTextSizeSmall); }, Enabled::Always, false, false},

      {kIdToggleBookmark, MenuPlace::Bookmark, "しおりを挟む/外す(&M)", nullptr,
       [](CMainFrame& f) { f.m_doc.ToggleBookmark(); }, Enabled::BookPage, false, false},
      {kIdBookmarkList, MenuPlace::Bookmark, "しおり一覧(&L)", nullptr,
       [](CMainFrame& f) { f.m_doc.ShowBookmarkList(); }, Enabled::Always, false, false},

      {kIdHelpManual, MenuPlace::Help, "説明書(&M)", nullptr,
       [](CMainFrame& f) { f.OnHelpManual(); }, Enabled::Always, false, false},
      {kIdAppAbout, MenuPlace::Help, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", nullptr,
       [](CMainFrame&) {
         // The about box runs modally; the frame's commands wait until it is closed.
         CAboutDlg about;
         about.exec();
       },
       Enabled::Always, true, false},

      {kIdNextPane, MenuPlace::Hidden, "次のペイン", "F6", [](CMainFrame& f) { f.NextPane(); },
       Enabled::Always, false, false},
      {kIdPrevPane, MenuPlace::Hidden, "前のペイン", "Shift+F6",
       [](CMainFrame& f) { f.NextPane(); }, Enabled::Always, false, false},
  };
  return kCommands;
}

// Builds the five top menus in menu-bar order, then walks the table once: each row gets an item in
// its menu, or a window-level action if hidden, an optional shortcut and a connection to OnCommand
// by id. The text-size submenu is made at the first TextSize row, after a separator that follows
// the View items listed before it.
void CMainFrame::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
  QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
  QMenu* bookmark = menuBar()->addMenu(QStringLiteral("しおり(&K)"));
  QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
  QMenu* size = nullptr;

  for (const Command& command : Commands()) {
    QMenu* menu = nullptr;
    switch (command.menu) {
      case MenuPlace::File:
        menu = file;
        break;
      case MenuPlace::Edit:
        menu = edit;
        break;
      case MenuPlace::View:
        menu = view;
        break;
      case MenuPlace::TextSize:
        if (size == nullptr) {
          view->addSeparator();
          size = view->addMenu(QStringLiteral("文字のサイズ(&X)"));
        }
        menu = size;
        break;
      case MenuPlace::Bookmark:
        menu = bookmark;
        break;
      case MenuPlace::Help:
        menu = help;
        break;
      case MenuPlace::Hidden:
        break;
    }
    if (menu != nullptr && command.separatorBefore) menu->addSeparator();
    // A hidden row's action is parented to the frame, as a menu's items belong to their menu.
    QAction* action = menu != nullptr ? menu->addAction(QString::fromUtf8(command.text))
                                      : new QAction(QString::fromUtf8(command.text), this);
    // Items outside the menus still take their keys from the window.
    if (menu == nullptr) addAction(action);
    if (command.shortcut != nullptr) {
      // Shortcut texts such as "Ctrl+P" or "Shift+F6" are parsed in the portable form.
      action->setShortcut(QKeySequence::fromString(QString::fromLatin1(command.shortcut),
                                                   QKeySequence::PortableText));
    }
    const int id = command.id;
    // The id is copied into the slot, and the frame as context ends the connection when the frame
    // is destroyed.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    // Every action is kept with its id, so Actions(id) finds all items of a command for greying.
    m_actions.emplace_back(id, action);
    // CheckTray shows these items only while there is no tray icon.
    if (command.onlyWithoutTray) m_trayStandIns.push_back(action);
  }

  // Greying is refreshed just before a top menu opens; the text-size submenu is not connected, and
  // its rows are all Always.
  for (QMenu* menu : {file, edit, view, bookmark, help}) {
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::OnUpdateCommandUI);
  }
}

// Runs the first row with this id that has a handler; an id that has none does nothing.
void CMainFrame::OnCommand(int commandId) {
  for (const Command& command : Commands()) {
    if (command.id == commandId && command.handler != nullptr) {
      command.handler(*this);
      return;
    }
  }
}

void CMainFrame::OnUpdateCommandUI() {
  // With the book list on screen pageOnScreen is false, so every PageOnScreen row (save, delete,
  // edit, book list, contents and both back and forward pairs) is greyed; BookPage rows follow
  // IsBookPage alone.
  const bool pageOnScreen = !m_doc.IsBookList();
  const bool bookPage = m_doc.IsBookPage();
  for (const Command& command : Commands()) {
    if (command.enabled == Enabled::Always) continue;
    const bool enabled = command.enabled == Enabled::BookPage ? bookPage : pageOnScreen;
    // Each row sets all items of its id, so a command listed twice is set twice to the same value.
    for (QAction* action : Actions(command.id)) action->setEnabled(enabled);
  }
}

}  // namespace brisca
