// The editor as the reader reaches it: from the running viewer's menu command
// and from the in-page edit link, through to the book file and the page shown
// again.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <string>

#include "editor/page_edit_dlg.h"
#include "editor_fixture.h"
#include "viewer/viewer_fixture.h"

namespace brisca::test {
namespace {

using EditFromViewer = ViewerTest;

TEST_F(EditFromViewer, MenuCommandEditsThePageOnScreenAndShowsItSaved) {
  ClickLink(QStringLiteral("Guide.txt::"));
  Keypad(Qt::Key_1);
  Keypad(Qt::Key_2);
  ASSERT_NE(PageFile().find("Cheap rooms"), std::string::npos);
  const std::filesystem::path book = m_temp.dataDir() / "Guide.txt";
  const std::string before = ReadFile(book);

  ModalAnswer dialogAnswer(
      ModalAnswer::On<CPageEditDlg>([frame = m_frame.get()](CPageEditDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ページの編集"));
        // Owned by the main window: a window of its own, above the viewer.
        EXPECT_EQ(dlg.parentWidget(), frame);
        EXPECT_TRUE(dlg.isWindow());
        EXPECT_EQ(Child<QLineEdit>(dlg, "titleEdit")->text(), QStringLiteral("Prices"));
        auto* body = Child<QPlainTextEdit>(dlg, "bodyEdit");
        EXPECT_EQ(body->toPlainText(), QStringLiteral("Cheap rooms"));
        // The keyboard alone: into the body, to its end, a new line, then save.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(body, Qt::Key_Return);
        QTest::keyClicks(body, QStringLiteral("with "));
        // What an input method hands over arrives as one insertion.
        body->insertPlainText(U("朝食"));
        QTest::keyClick(body, Qt::Key_E, Qt::AltModifier);
      }));
  Trigger(kIdEditPage);

  std::string expected = before;
  expected.replace(expected.find("[#12]Prices\r\nCheap rooms\r\n"),
                   std::string_view("[#12]Prices\r\nCheap rooms\r\n").size(),
                   "\r\n[#12]Prices\r\nCheap rooms\r\nwith " + Sj("朝食") + "\r\n");
  EXPECT_EQ(ReadFile(book), expected);
  EXPECT_NE(PageFile().find("with 朝食"), std::string::npos);
  EXPECT_TRUE(View().toPlainText().contains(U("with 朝食")));
  EXPECT_EQ(Field(), "12");
  EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(EditFromViewer, EditLinkOpensTheEditorAndCancelChangesNothing) {
  ClickLink(QStringLiteral("Guide.txt::"));
  Keypad(Qt::Key_7);
  const std::filesystem::path book = m_temp.dataDir() / "Guide.txt";
  const std::string before = ReadFile(book);

  ModalAnswer dialogAnswer(ModalAnswer::On<CPageEditDlg>([](CPageEditDlg& dlg) {
    EXPECT_EQ(Child<QLineEdit>(dlg, "titleEdit")->text(), QStringLiteral("Noodles"));
    Child<QPlainTextEdit>(dlg, "bodyEdit")->setPlainText(QStringLiteral("thrown away"));
    QTest::keyClick(&dlg, Qt::Key_Escape);
  }));
  ClickLink(U("#編集"));

  EXPECT_FALSE(QApplication::activeModalWidget());
  EXPECT_EQ(ReadFile(book), before);
  EXPECT_NE(PageFile().find("Ramen"), std::string::npos);
  EXPECT_EQ(PageFile().find("thrown away"), std::string::npos);
}

}  // namespace
}  // namespace brisca::test
