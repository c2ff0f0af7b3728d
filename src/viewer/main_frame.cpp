#include "viewer/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <system_error>

#include "core/settings.h"
#include "platform/message_port.h"
#include "platform/profile_file.h"
#include "viewer/commands.h"
#include "viewer/frame_splitter_wnd.h"
#include "viewer/key_table.h"
#include "viewer/menu_view.h"
#include "viewer/product_title.h"
#include "viewer/quit_request.h"
#include "viewer/tavolo_doc.h"
#include "viewer/tavolo_view.h"

namespace brisca {
namespace {

constexpr int kBarHeight = 40;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 520;
constexpr std::uint32_t kKeyCodeShown = 10;
constexpr int kExitStatus = 1;
// How often the desktop is asked whether it has a tray: a tray started after
// the viewer (an autostart at log-in) is found within this time.
constexpr int kTrayCheckMs = 3000;
constexpr std::string_view kKeyTop = "top";
constexpr std::string_view kKeyLeft = "left";
constexpr std::string_view kKeyBottom = "bottom";
constexpr std::string_view kKeyRight = "right";

// The manual ships as HTML beside the program.
constexpr std::string_view kManualFiles[] = {"brisca-manual.html", "manual/brisca-manual.html"};

std::optional<bool> g_trayAvailableForTesting;

// The icons are files beside the program; a drawn icon stands in for a
// missing one so the tray never shows an empty square.
QIcon LoadIcon(std::string_view relative, const QColor& color) {
  const std::filesystem::path file = core::ModulePath(relative);
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    QIcon icon(QString::fromStdString(file.string()));
    if (!icon.isNull()) return icon;
  }
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(color);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(20);
  painter.setFont(font);
  painter.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("B"));
  painter.end();
  return QIcon(pixmap);
}

bool TrayAvailable() {
  if (g_trayAvailableForTesting) return *g_trayAvailableForTesting;
  return QSystemTrayIcon::isSystemTrayAvailable();
}

int ReadWindowKey(std::string_view key) {
  return static_cast<std::int32_t>(
      core::ReadIniInt(core::SettingsPath(), core::kSectionWindow, key, 0));
}

void WriteWindowKey(std::string_view key, int value) {
  // The window's place is display state: renamed into place, not flushed.
  platform::ProfileBatch settings(core::SettingsPath());
  settings.WriteString(core::kSectionWindow, key, core::IntToString(value));
  settings.Commit(platform::Durability::Rename);
}

}  // namespace

void CMainFrame::SetTrayAvailableForTesting(std::optional<bool> available) {
  g_trayAvailableForTesting = available;
}

CMainFrame::CMainFrame(CTavoloDoc& doc, QWidget* parent) : QMainWindow(parent), m_doc(doc) {
  setObjectName(QStringLiteral("mainFrame"));
  resize(kDefaultWidth, kDefaultHeight);
  const QIcon programIcon = LoadIcon("icons/brisca.png", QColor(0x33, 0x66, 0x99));
  setWindowIcon(programIcon);
  // The about box and the message boxes show the program's icon as well.
  if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(programIcon);

  m_splitter = new CFrameSplitterWnd(Qt::Vertical, this);
  m_splitter->setChildrenCollapsible(false);
  m_bar = new CMenuView(doc, m_splitter);
  m_view = new CTavoloView(doc, m_splitter);
  m_splitter->addWidget(m_bar);
  m_splitter->addWidget(m_view);
  m_splitter->setStretchFactor(0, 0);
  m_splitter->setStretchFactor(1, 1);
  m_splitter->setSizes({kBarHeight, kDefaultHeight - kBarHeight});
  setCentralWidget(m_splitter);
  BuildMenus();
  connect(m_bar, &CMenuView::controlsUpdated, this, &CMainFrame::OnUpdateCommandUI);
  connect(m_view, &CTavoloView::bookListShown, this, &CMainFrame::NextPane);

  // Clicking into a pane makes it the pane that menu commands go to.
  qApp->installEventFilter(this);

  m_bar->OnInitialUpdate();
  m_view->OnInitialUpdate();
  CreateTrayIcon();
  auto* trayCheck = new QTimer(this);
  connect(trayCheck, &QTimer::timeout, this, &CMainFrame::CheckTray);
  trayCheck->start(kTrayCheckMs);
  m_doc.AttachFrame(this);
  RestoreWindowPlacement();
  OnUpdateCommandUI();
}

CMainFrame::~CMainFrame() { m_doc.DetachWindows(this, m_bar, m_view); }

void CMainFrame::CreateTrayIcon() {
  m_shownIcon = LoadIcon("icons/brisca-shown.png", QColor(0x33, 0x66, 0x99));
  m_hiddenIcon = LoadIcon("icons/brisca-hidden.png", QColor(0x99, 0x99, 0x99));
  m_trayMenu = new QMenu(QStringLiteral("タスクトレイ"), this);
  QAction* exit = m_trayMenu->addAction(QStringLiteral("終了(&X)"));
  connect(exit, &QAction::triggered, this, [this] { OnCommand(kIdTrayExit); });
  CheckTray();
}

void CMainFrame::CheckTray() {
  const bool available = TrayAvailable();
  if (available && m_tray == nullptr) {
    // Until now closing minimised; whatever the window manager did since
    // says whether the window is shown.
    if (isVisible()) m_shown = !isMinimized();
    m_tray = new QSystemTrayIcon(m_shown ? m_shownIcon : m_hiddenIcon, this);
    m_tray->setToolTip(QString::fromStdString(GetProductTitle()));
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, &CMainFrame::OnTrayActivated);
    m_tray->show();
  } else if (!available && m_tray != nullptr) {
    m_tray->hide();
    m_tray->deleteLater();
    m_tray = nullptr;
    // A window hidden into a tray that is gone could never come back.
    if (!m_shown) ToggleShow();
  }
  for (QAction* action : m_trayStandIns) action->setVisible(m_tray == nullptr);
}

std::vector<QAction*> CMainFrame::Actions(int commandId) const {
  std::vector<QAction*> found;
  for (const auto& [id, action] : m_actions) {
    if (id == commandId) found.push_back(action);
  }
  return found;
}

QWidget* CMainFrame::ActiveView() const {
  return m_activePane == Pane::Bar ? static_cast<QWidget*>(m_bar) : m_view;
}

void CMainFrame::NextPane() {
  if (m_activePane == Pane::Bar) {
    m_activePane = Pane::View;
    m_view->setFocus(Qt::OtherFocusReason);
  } else {
    m_activePane = Pane::Bar;
    m_bar->FocusContentsButton();
  }
}

void CMainFrame::ToggleShow() {
  if (IsShownState()) {
    // Hiding needs a tray at this moment, not the one there was at start.
    CheckTray();
    m_shown = false;
    if (m_tray != nullptr) {
      hide();
      m_tray->setIcon(m_hiddenIcon);
    } else {
      showMinimized();
    }
    return;
  }
  // A window minimised while there was no tray comes back as it was before.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  m_shown = true;
  if (m_tray != nullptr) m_tray->setIcon(m_shownIcon);
  raise();
  activateWindow();
  setFocus(Qt::OtherFocusReason);
  core::WriteRegDword(core::kRegistryKey, core::kKeyCodeValue, kKeyCodeShown);
}

bool CMainFrame::IsShownState() const {
  // Without a tray the window is minimised instead of hidden, and whatever
  // the window manager did to it since counts.
  return m_tray != nullptr ? m_shown : (isVisible() && !isMinimized());
}

void CMainFrame::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger) ToggleShow();
}

void CMainFrame::OnTrayExit() {
  const platform::MsgResult answer =
      platform::ShowMessage(GetProductTitle() + "を終了します。よろしいですか？", "終了確認",
                            platform::MsgIcon::Question, platform::MsgButtons::YesNo);
  if (answer != platform::MsgResult::Yes) return;
  if (m_tray != nullptr) m_tray->hide();
  std::error_code ec;
  std::filesystem::remove(core::PageFilePath(), ec);
  RequestQuit(kExitStatus);
}

void CMainFrame::SaveWindowPlacement() {
  if (isMinimized() || isMaximized()) return;
  // The window's outer top-left corner and its inner size: moving there and
  // resizing to that size gives back the same window.
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  WriteWindowKey(kKeyTop, outer.top());
  WriteWindowKey(kKeyLeft, outer.left());
  WriteWindowKey(kKeyBottom, outer.top() + inner.height());
  WriteWindowKey(kKeyRight, outer.left() + inner.width());
}

void CMainFrame::RestoreWindowPlacement() {
  const int top = ReadWindowKey(kKeyTop);
  const int left = ReadWindowKey(kKeyLeft);
  const int bottom = ReadWindowKey(kKeyBottom);
  const int right = ReadWindowKey(kKeyRight);
  if (top == 0 || bottom == 0) return;
  QRect stored(QPoint(left, top), right > left && bottom > top ? QSize(right - left, bottom - top)
                                                               : QSize(width(), height()));
  // A rectangle left on a monitor that has since gone comes back on screen.
  std::vector<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    screens.push_back(screen->availableGeometry());
  }
  if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    stored = PlaceOnScreens(stored, screens, primary->availableGeometry());
  }
  move(stored.topLeft());
  if (right > left && bottom > top) resize(stored.size());
}

QRect PlaceOnScreens(const QRect& stored, std::span<const QRect> screens, const QRect& primary) {
  const auto area = [](const QRect& r) { return static_cast<qint64>(r.width()) * r.height(); };
  qint64 mostOnOne = 0;
  for (const QRect& screen : screens) mostOnOne = std::max(mostOnOne, area(stored & screen));
  if (2 * mostOnOne >= area(stored)) return stored;
  const QSize size(std::min(stored.width(), primary.width()),
                   std::min(stored.height(), primary.height()));
  QRect placed(QPoint(0, 0), size);
  placed.moveCenter(primary.center());
  return placed;
}

void CMainFrame::OnHelpManual() {
  std::filesystem::path manual = core::ModulePath(kManualFiles[0]);
  for (std::string_view candidate : kManualFiles) {
    std::error_code ec;
    if (std::filesystem::exists(core::ModulePath(candidate), ec)) {
      manual = core::ModulePath(candidate);
      break;
    }
  }
  core::OpenWithShell(manual.string());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Closing only hides the window; the rectangle is stored while it is
  // still the window's own (not minimised by the hiding itself).
  event->ignore();
  if (!IsShownState()) return;
  SaveWindowPlacement();
  ToggleShow();
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
  const int vk = VirtualKeyFromEvent(*event);
  if (vk == kVkPause) {
    ToggleShow();
  } else if (RunKeyTable(vk, m_doc)) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == m_bar || m_bar->isAncestorOf(widget)) {
      m_activePane = Pane::Bar;
    } else if (widget == m_view || m_view->isAncestorOf(widget)) {
      m_activePane = Pane::View;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace brisca
