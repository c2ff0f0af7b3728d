/*
 * Tests the viewer's main frame through the shared ViewerTest fixture. Closing hides the window
 * into the tray, or minimises it when there is no tray, and stores its rectangle in the ini file;
 * activating the tray shows it again. Other cases check the exit question and quit handler, F6
 * pane switching, keys sent to the frame, the menu texts, the print dialogs, the about box, the
 * manual opener and the single-instance lock. Each test drives the frame through calls, keys or
 * commands, then reads the fake message port, the ini file or the registry.
 */
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>

#include "platform/registry_store.h"
#include "viewer/about_dlg.h"
#include "viewer/frame_splitter_wnd.h"
#include "viewer/instance_lock.h"
#include "viewer/quit_request.h"
#include "viewer_fixture.h"

namespace brisca::test {
namespace {

using Frame = ViewerTest;

// Reads the KEY_CODE DWORD under the local-machine registry key. An empty optional means the value
// is not there. The tray tests expect it to be absent while the frame is hidden and to read 10
// once the frame is shown again.
std::optional<std::uint32_t> KeyCode() {
  return platform::RegReadDword(platform::RegRoot::LocalMachine, "SOFTWARE\\Corvane Lab\\Brisca",
                                "KEY_CODE");
}

// The stored rectangle is the frame geometry with the size added. A frame whose top is 80 and
// whose size is 800x400 must store top 80 and bottom 480; right is left plus 800.
TEST_F(Frame, CloseHidesIntoTheTrayAndStoresTheRectangle) {
  m_frame->move(120, 80);
  m_frame->resize(800, 400);
  // The icon's cache key tells the shown and hidden tray icons apart. After close it must differ,
  // and after the tray's trigger it must match again.
  const qint64 shownIcon = m_frame->trayIcon()->icon().cacheKey();
  m_frame->close();
  EXPECT_FALSE(m_frame->isVisible());
  EXPECT_FALSE(m_frame->IsShownState());
  EXPECT_NE(m_frame->trayIcon()->icon().cacheKey(), shownIcon);
  EXPECT_EQ(Ini("window", "top"), std::to_string(m_frame->frameGeometry().top()));
  EXPECT_EQ(Ini("window", "left"), std::to_string(m_frame->frameGeometry().left()));
  EXPECT_EQ(Ini("window", "bottom"), std::to_string(m_frame->frameGeometry().top() + 400));
  EXPECT_EQ(Ini("window", "right"), std::to_string(m_frame->frameGeometry().left() + 800));
  EXPECT_FALSE(KeyCode().has_value());

  // A plain trigger of the tray icon shows the frame again; the Pause test shows that a double
  // click does not.
  m_frame->OnTrayActivated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(m_frame->isVisible());
  EXPECT_EQ(m_frame->trayIcon()->icon().cacheKey(), shownIcon);
  EXPECT_EQ(KeyCode(), 10U);
}

// Destroying the frame and starting the viewer anew makes the new frame read the rectangle that
// close stored. Both the top-left corner and the client size must come back.
TEST_F(Frame, TheRectangleComesBackAtTheNextStart) {
  m_frame->move(130, 90);
  m_frame->resize(780, 360);
  m_frame->close();
  const QPoint corner = m_frame->frameGeometry().topLeft();
  m_frame.reset();
  StartViewer();
  EXPECT_EQ(m_frame->frameGeometry().topLeft(), corner);
  EXPECT_EQ(m_frame->size(), QSize(780, 360));
}

// Used as a rectangle, these values would give 800 by 300 (850 minus 50, 300 minus 0). A different
// size shows that the stored rectangle was ignored.
TEST_F(Frame, ATopOfZeroCountsAsNoStoredRectangle) {
  m_frame.reset();
  m_temp.WriteFile(m_temp.dataDir() / "brisca.ini",
                   "[window]\r\ntop=0\r\nleft=50\r\nbottom=300\r\nright=850\r\n");
  StartViewer();
  EXPECT_NE(m_frame->size(), QSize(800, 300));
}

// Closing a maximised frame writes no rectangle, so the ini's top key stays empty.
TEST_F(Frame, ClosingWhileMaximisedLeavesTheStoredRectangle) {
  m_frame->showMaximized();
  m_frame->close();
  EXPECT_EQ(Ini("window", "top"), "");
}

// Pause is caught even while the page view holds the focus.
TEST_F(Frame, PauseHidesTheWindowWhereverTheFocusIs) {
  View().setFocus();
  Key(Qt::Key_Pause);
  EXPECT_FALSE(m_frame->isVisible());
  m_frame->OnTrayActivated(QSystemTrayIcon::DoubleClick);
  EXPECT_FALSE(m_frame->isVisible());
  m_frame->OnTrayActivated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(m_frame->isVisible());
}

// The first action of the tray menu is the exit. A No answer must leave the temporary page file
// and the tray icon in place.
TEST_F(Frame, TheExitQuestionEndsTheProgramOnlyOnYes) {
  QAction* exit = m_frame->trayMenu()->actions().front();
  EXPECT_EQ(exit->text().toStdString(), "終了(&X)");
  m_ui.answers.push_back(platform::MsgResult::No);
  exit->trigger();
  ASSERT_EQ(m_ui.messages.size(), 1U);
  EXPECT_EQ(m_ui.messages[0].caption, "終了確認");
  EXPECT_EQ(m_ui.messages[0].text, "ブリスカ１を終了します。よろしいですか？");
  EXPECT_EQ(m_ui.messages[0].buttons, platform::MsgButtons::YesNo);
  EXPECT_TRUE(std::filesystem::exists(m_temp.dataDir() / "temp.htm"));
  EXPECT_TRUE(m_frame->trayIcon()->isVisible());

  // The quit handler is swapped in only for the Yes round and cleared right after it, so no later
  // test is quit.
  std::vector<int> quits;
  SetQuitHandlerForTesting([&quits](int status) { quits.push_back(status); });
  m_ui.answers.push_back(platform::MsgResult::Yes);
  exit->trigger();
  SetQuitHandlerForTesting({});
  // Yes calls the handler once with status 1, after which the temporary page file is gone and the
  // tray icon hidden.
  EXPECT_EQ(quits, std::vector<int>{1});
  EXPECT_FALSE(std::filesystem::exists(m_temp.dataDir() / "temp.htm"));
  EXPECT_FALSE(m_frame->trayIcon()->isVisible());
}

// The bar is the active pane at start. F6 moves both the command target and the keyboard focus to
// the page view.
TEST_F(Frame, F6AndShiftF6SwitchThePaneThatCommandsGoTo) {
  EXPECT_EQ(m_frame->ActiveView(), &Bar());
  Key(Qt::Key_F6);
  EXPECT_EQ(m_frame->ActiveView(), &View());
  EXPECT_EQ(QApplication::focusWidget(), &View());
  Key(Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_EQ(m_frame->ActiveView(), &Bar());
}

// From the contents page, Up (next page) gives 0, keypad 7 appends a digit to give 07, and Left
// (back) returns to page 0.
TEST_F(Frame, ArrowAndKeypadKeysWorkFromTheFrameItself) {
  ClickLink(QStringLiteral("Guide.txt::"));
  m_frame->setFocus();
  QTest::keyClick(m_frame.get(), Qt::Key_Up);
  EXPECT_EQ(Field(), "0");
  QTest::keyClick(m_frame.get(), Qt::Key_7, Qt::KeypadModifier);
  EXPECT_EQ(Field(), "07");
  QTest::keyClick(m_frame.get(), Qt::Key_Left);
  EXPECT_EQ(Field(), "0");
}

TEST_F(Frame, ContextMenuRequestsStopAtTheSplitter) {
  int reachedFrame = 0;
  // Counts the context menu events that reach the frame and returns false, so it never swallows
  // them itself.
  struct Counter : QObject {
    int* count;
    explicit Counter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::ContextMenu) ++*count;
      return false;
    }
  } counter(&reachedFrame);
  m_frame->installEventFilter(&counter);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
  // The event, sent to the bar's label, must be accepted below the frame, which leaves the count
  // at 0.
  QApplication::sendEvent(Bar().pageNumberLabel(), &event);
  EXPECT_TRUE(event.isAccepted());
  EXPECT_EQ(reachedFrame, 0);
}

// Gathers the text of every top-level menu and of each non-separator item. The expected texts must
// match exactly, half-width katakana included.
TEST_F(Frame, TheMenusOfferEveryCommandWithItsText) {
  QStringList texts;
  for (QAction* menu : m_frame->menuBar()->actions()) {
    texts << menu->text();
    for (QAction* item : menu->menu()->actions()) {
      if (!item->isSeparator()) texts << item->text();
    }
  }
  for (const char* expected :
       {"ファイル(&F)", "ブックの登録(&O)...", "名前を付けてブックを保存(&S)...",
        "表示中のブックを削除", "印刷(&P)...", "印刷プレビュー(&V)...", "閉じる(&X)", "編集(&E)",
        "ページの編集(&E)...", "表示(&V)", "ﾌﾞｯｸ一覧(&B)", "目次(&T)", "前ﾍﾟｰｼﾞ(&B)", "次ﾍﾟｰｼﾞ(&N)",
        "戻る(&Y)", "進む(&Z)", "ヘルプ(&H)", "説明書(&M)", "ﾊﾞｰｼﾞｮﾝ情報(&A)..."}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
  }
  EXPECT_EQ(Action(kIdFilePrint)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

TEST_F(Frame, PrintAndPreviewShowTheirDialogs) {
  struct DialogCase {
    int command;
    const char* className;
  };
  for (const DialogCase& c : {DialogCase{kIdFilePrint, "QPrintDialog"},
                              DialogCase{kIdPrintPreview, "QPrintPreviewDialog"}}) {
    // closer is made before each trigger so that it is in place while the modal dialog runs; its
    // className then names the dialog's class.
    ModalAnswer closer;
    Trigger(c.command);
    EXPECT_EQ(closer.className, c.className);
  }
}

TEST_F(Frame, TheAboutBoxNamesTheProduct) {
  CAboutDlg about;
  EXPECT_EQ(about.windowTitle().toStdString(), "ブリスカ１");
  EXPECT_EQ(about.softwareNameLabel()->text().toStdString(), "ｿﾌﾄｳｪｱ名 : ブリスカ１");
}

// The opener script appends its first argument to a log beside itself. BRISCA_OPENER points the
// viewer at it only around the trigger, and EXPECT_SOON_EQ waits because the script runs as a
// separate process.
TEST_F(Frame, TheManualOpensWithTheDesktop) {
  const std::filesystem::path opener = m_temp.path() / "opener.sh";
  m_temp.WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  m_temp.WriteFile(m_temp.programDir() / "manual/brisca-manual.html", "<html></html>");
  setenv("BRISCA_OPENER", opener.c_str(), 1);
  Trigger(kIdHelpManual);
  unsetenv("BRISCA_OPENER");
  EXPECT_SOON_EQ(ReadFile(opener.string() + ".log"),
                 (m_temp.programDir() / "manual/brisca-manual.html").string() + "\n");
}

class FrameWithoutTray : public ViewerTest {
 protected:
  // Telling the fixture that no tray exists makes the frame start without a tray icon.
  bool TrayAvailable() const override { return false; }
};

// Without a tray, close leaves the frame visible but minimised, ToggleShow restores it, and the
// key code then reads 10 as on the tray path. The exit question is reached through the one action
// found under kIdTrayExit.
TEST_F(FrameWithoutTray, ClosingMinimisesAndTheFileMenuOffersTheExitQuestion) {
  EXPECT_EQ(m_frame->trayIcon(), nullptr);
  m_frame->close();
  EXPECT_TRUE(m_frame->isVisible());
  EXPECT_TRUE(m_frame->isMinimized());
  m_frame->ToggleShow();
  EXPECT_FALSE(m_frame->isMinimized());
  EXPECT_EQ(KeyCode(), 10U);

  const std::vector<QAction*> exits = m_frame->Actions(kIdTrayExit);
  ASSERT_EQ(exits.size(), 1U);
  m_ui.answers.push_back(platform::MsgResult::No);
  exits.front()->trigger();
  ASSERT_EQ(m_ui.messages.size(), 1U);
  EXPECT_EQ(m_ui.messages[0].caption, "終了確認");
}

TEST(InstanceLock, OnlyOneHolderAtATime) {
  // The lock file path must fall under this temporary folder.
  TempDir temp;
  // first is a unique_ptr so that reset can release the lock while second still lives, which then
  // lets second acquire it.
  auto first = std::make_unique<InstanceLock>();
  InstanceLock second;
  EXPECT_TRUE(first->TryAcquire());
  EXPECT_FALSE(second.TryAcquire());
  EXPECT_TRUE(
      InstanceLock::LockFilePath().startsWith(QString::fromStdString(temp.path().string())));
  first.reset();
  EXPECT_TRUE(second.TryAcquire());
}

}  // namespace
}  // namespace brisca::test
