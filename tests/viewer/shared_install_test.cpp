// What the viewer does where its files or its desktop do not cooperate: a
// page file that cannot be written, a page too long to lay out, a tray that
// comes and goes, a stored rectangle on a monitor that is gone.

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <array>
#include <fstream>

#include "viewer/tavolo_app.h"
#include "viewer_fixture.h"

namespace brisca::test {
namespace {

namespace fs = std::filesystem;

using SharedInstall = ViewerTest;

std::string Shown(const CTavoloView& view) { return view.toPlainText().toStdString(); }

TEST_F(SharedInstall, APageFileThatCannotBeWrittenStillShowsEveryPage) {
  fs::remove(m_temp.dataDir() / "temp.htm");
  fs::create_directory(m_temp.dataDir() / "temp.htm");
  m_doc.OpenBook(m_temp.dataDir() / "Guide.txt", "1");
  EXPECT_NE(Shown(View()).find("Station hotel"), std::string::npos);
  Trigger(kIdBookList);
  EXPECT_NE(Shown(View()).find("Guide"), std::string::npos);
  EXPECT_NE(Shown(View()).find("Other"), std::string::npos);
}

TEST_F(SharedInstall, WithoutAWritableSettingsFileTheViewerStillKnowsWhatIsOnScreen) {
  // A folder where the settings file should be: every read gives defaults,
  // every write fails, as when no data folder can be written.
  fs::remove(m_temp.dataDir() / "brisca.ini");
  fs::create_directory(m_temp.dataDir() / "brisca.ini");
  m_doc.OpenBook(m_temp.dataDir() / "Guide.txt", "5");
  ASSERT_NE(Shown(View()).find("Food"), std::string::npos);
  // The text size cannot be kept; the page stays the page it was.
  Keypad(Qt::Key_Plus);
  EXPECT_NE(Shown(View()).find("Food"), std::string::npos) << Shown(View());
  EXPECT_EQ(Field(), "5");
}

TEST_F(SharedInstall, WhatIsOnScreenReachesTheSettingsFileRightAfterThePaint) {
  m_doc.OpenBook(m_temp.dataDir() / "Guide.txt", "");
  QCoreApplication::processEvents();
  const std::string before = ReadFile(core::SettingsPath());
  Keypad(Qt::Key_5);
  // The page is there and the process knows it; the file follows once the
  // posted paint has run.
  EXPECT_NE(Shown(View()).find("Food"), std::string::npos);
  EXPECT_EQ(Ini("history", "0"), "Guide,5");
  EXPECT_EQ(ReadFile(core::SettingsPath()), before);
  QCoreApplication::processEvents();
  EXPECT_NE(ReadFile(core::SettingsPath()).find("0=Guide,5"), std::string::npos);
}

TEST(WarnWhenDataIsNotKept, NamesTheUsersFolderOnlyWhenNothingCanBeKept) {
  platform::RecordingUiPort ui;
  core::DataFolderChoice data;
  data.userFolder = "/home/u/.local/share/brisca/data";
  WarnWhenDataIsNotKept(data);
  EXPECT_TRUE(ui.messages.empty());
  data.writable = false;
  WarnWhenDataIsNotKept(data);
  ASSERT_EQ(ui.messages.size(), 1U);
  EXPECT_EQ(ui.messages[0].text,
            "データフォルダ『/home/u/.local/share/brisca/data』に書き込めないため、"
            "読書の履歴と設定は保存されません。");
}

class HugePage : public ViewerTest {
 protected:
  void SetUp() override {
    // A contents page and page 1, each of 3 MB of plain lines.
    std::ofstream book(m_temp.dataDir() / "Huge.txt", std::ios::binary);
    for (const char* id : {"", "1"}) {
      book << "[#" << id << "]Huge\r\n";
      const std::string line(99, 'x');
      for (int i = 0; i < 30000; ++i) book << line << "\r\n";
    }
    book << "[#2]Small\r\nsmall page\r\n";
    book.close();
    ViewerTest::SetUp();
  }
};

TEST_F(HugePage, TheFileHoldsItAllAndTheViewItsStartWithANotice) {
  m_doc.OpenBook(m_temp.dataDir() / "Huge.txt", "1");
  EXPECT_GT(fs::file_size(m_temp.dataDir() / "temp.htm"), 3'000'000U);
  const std::string shown = Shown(View());
  EXPECT_LT(shown.size(), kMaxShownBodyBytes);
  EXPECT_NE(shown.find("このページは長すぎるため、全体を表示できません。"), std::string::npos);

  m_doc.GoToPage("2");
  EXPECT_NE(Shown(View()).find("small page"), std::string::npos);
  EXPECT_EQ(Shown(View()).find("長すぎる"), std::string::npos);
}

TEST_F(HugePage, TheBookListIsShownWithoutRenderingTheContentsPageFirst) {
  m_doc.OpenBook(m_temp.dataDir() / "Huge.txt", "2");
  QSignalSpy loads(&View(), &CTavoloView::beforeNavigate);
  Trigger(kIdBookList);
  EXPECT_EQ(loads.count(), 1);
  EXPECT_NE(PageFile().find("Guide"), std::string::npos);
  EXPECT_EQ(Label(), "ﾌﾞｯｸ番号：");
}

TEST(ShownPartOfBody, CutsAtALineEndAndNeverInsideACharacter) {
  // Lines of two-byte characters: the cut falls on a line end.
  std::string body;
  while (body.size() < kMaxShownBodyBytes + 100) body.append("\x82\xa0\x82\xa0<br>\n");
  const std::string shown = ShownPartOfBody(body);
  const std::size_t cut = shown.find("\n<br><hr>");
  ASSERT_NE(cut, std::string::npos);
  EXPECT_LE(cut, kMaxShownBodyBytes);
  EXPECT_EQ(body.compare(0, cut, shown, 0, cut), 0);
  EXPECT_EQ(body[cut], '\n');
  EXPECT_EQ(ShownPartOfBody("short"), "short");
}

TEST_F(SharedInstall, AfterTheBookListCommandTheFocusIsInThePage) {
  m_doc.OpenBook(m_temp.dataDir() / "Guide.txt", "1");
  Bar().contentsButton()->setFocus();
  Trigger(kIdBookList);
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&View()));
  EXPECT_EQ(m_frame->ActiveView(), &View());
}

class TrayLater : public ViewerTest {
 protected:
  bool TrayAvailable() const override { return false; }
};

TEST_F(TrayLater, ATrayThatAppearsGetsTheIconAndClosingHidesIntoIt) {
  ASSERT_EQ(m_frame->trayIcon(), nullptr);
  CMainFrame::SetTrayAvailableForTesting(true);
  m_frame->CheckTray();
  ASSERT_NE(m_frame->trayIcon(), nullptr);
  EXPECT_FALSE(Action(kIdTrayExit)->isVisible());
  m_frame->close();
  EXPECT_FALSE(m_frame->isVisible());
  EXPECT_FALSE(m_frame->IsShownState());

  // The tray goes away while the window is hidden in it: the window returns.
  CMainFrame::SetTrayAvailableForTesting(false);
  m_frame->CheckTray();
  EXPECT_EQ(m_frame->trayIcon(), nullptr);
  EXPECT_TRUE(m_frame->isVisible());
  EXPECT_TRUE(m_frame->IsShownState());
  EXPECT_TRUE(Action(kIdTrayExit)->isVisible());
}

TEST_F(SharedInstall, WithoutATrayAtThatMomentClosingMinimisesInstead) {
  ASSERT_NE(m_frame->trayIcon(), nullptr);
  CMainFrame::SetTrayAvailableForTesting(false);
  m_frame->close();
  EXPECT_TRUE(m_frame->isVisible());
  EXPECT_TRUE(m_frame->isMinimized());
  m_frame->ToggleShow();
  EXPECT_FALSE(m_frame->isMinimized());
}

TEST(PlaceOnScreens, MovesARectangleMostlyOffEveryScreenOntoThePrimary) {
  const std::array<QRect, 2> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  const QRect primary = screens[0];
  struct PlaceCase {
    QRect stored;
    QRect expected;
  };
  const PlaceCase kCases[] = {
      // On a screen, or half on one: left alone.
      {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
      {QRect(2000, 100, 800, 600), QRect(2000, 100, 800, 600)},
      {QRect(1520, 100, 800, 600), QRect(1520, 100, 800, 600)},
      {QRect(-400, 100, 800, 600), QRect(-400, 100, 800, 600)},
      // On a monitor that is gone: centred on the primary, size kept.
      {QRect(3500, 100, 800, 600), QRect(560, 240, 800, 600)},
      {QRect(-2000, -900, 800, 600), QRect(560, 240, 800, 600)},
      {QRect(-700, 100, 800, 600), QRect(560, 240, 800, 600)},
      // Larger than the primary: cut to it.
      {QRect(4000, 0, 2500, 800), QRect(0, 140, 1920, 800)},
  };
  for (const PlaceCase& c : kCases) {
    EXPECT_EQ(PlaceOnScreens(c.stored, screens, primary), c.expected)
        << c.stored.x() << "," << c.stored.y();
  }
}

TEST_F(SharedInstall, AWindowStoredOffEveryScreenComesBackOnThePrimary) {
  m_frame.reset();
  m_temp.WriteFile(m_temp.dataDir() / "brisca.ini",
                   "[window]\r\ntop=5000\r\nleft=6000\r\nbottom=5360\r\nright=6780\r\n");
  StartViewer();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(m_frame->frameGeometry().center()));
  EXPECT_EQ(m_frame->size(), QSize(780, 360));
}

}  // namespace
}  // namespace brisca::test
