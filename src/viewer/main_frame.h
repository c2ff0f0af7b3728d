#pragma once

// The viewer's main window: the navigation bar over the page view in a
// two-pane splitter, the menus, the tray icon and the window rectangle. The
// window hides into the tray instead of closing; the program ends from the
// tray menu after a question. Where the desktop has no tray, closing
// minimises instead and the exit question is in the File menu, so the
// window is never stranded.

#include <QIcon>
#include <QMainWindow>
#include <QRect>
#include <QSystemTrayIcon>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QAction;
class QMenu;

namespace brisca {

class CTavoloDoc;
class CMenuView;
class CTavoloView;
class CFrameSplitterWnd;

// Where a stored window rectangle goes: unchanged while at least half of it
// lies on one of `screens` (their available areas); otherwise onto the
// middle of `primary`, keeping its width and height where they fit.
QRect PlaceOnScreens(const QRect& stored, std::span<const QRect> screens, const QRect& primary);

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(CTavoloDoc& doc, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Hides a shown window, or shows a hidden one (writing KEY_CODE = 10).
  void ToggleShow();
  bool IsShownState() const;
  // The tray icon's callback: a click toggles the window.
  void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
  // Asks, and on Yes removes the tray icon, deletes the page file and ends
  // the program with status 1.
  void OnTrayExit();
  void SaveWindowPlacement();
  void RestoreWindowPlacement();
  void OnHelpManual();
  // Greys the page commands while the book list is on screen.
  void OnUpdateCommandUI();
  // Makes the other pane the active one and gives it the focus.
  void NextPane();
  // Runs a menu command; commands both panes handle go to the active pane.
  void OnCommand(int commandId);

  // The menu actions carrying `commandId` (two items may share one).
  std::vector<QAction*> Actions(int commandId) const;
  CMenuView* menuView() const { return m_bar; }
  CTavoloView* tavoloView() const { return m_view; }
  QSystemTrayIcon* trayIcon() const { return m_tray; }
  QMenu* trayMenu() const { return m_trayMenu; }
  // The pane menu commands go to: the bar at start, later the pane last
  // clicked or reached with F6 / Shift+F6.
  QWidget* ActiveView() const;

  // Looks whether the desktop has a tray now: a tray that appeared gets the
  // icon (and closing hides into it), one that went away takes the icon
  // along and gives back a window hidden into it. Runs at every close and
  // hide and every few seconds.
  void CheckTray();

  // Tests choose whether the desktop has a tray; nullopt asks the desktop.
  static void SetTrayAvailableForTesting(std::optional<bool> available);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Pane { Bar, View };
  enum class MenuPlace;
  enum class Enabled;
  struct Command;
  // The viewer's commands: id, menu, text, shortcut, handler and when each is
  // enabled, in menu order.
  static std::span<const Command> Commands();

  // The menus and the window's shortcuts, from the command table.
  void BuildMenus();
  void CreateTrayIcon();

  CTavoloDoc& m_doc;
  CFrameSplitterWnd* m_splitter;
  CMenuView* m_bar;
  CTavoloView* m_view;
  QSystemTrayIcon* m_tray = nullptr;
  QMenu* m_trayMenu = nullptr;
  QIcon m_shownIcon;
  QIcon m_hiddenIcon;
  bool m_shown = true;
  // The File menu's exit, shown while there is no tray menu to exit from.
  std::vector<QAction*> m_trayStandIns;
  Pane m_activePane = Pane::Bar;
  std::vector<std::pair<int, QAction*>> m_actions;
};

}  // namespace brisca
