/*
 * Tests CPageEditDlg against a CP932 book in the fixture's temporary program folder. Each test
 * writes the book (through Sj when it holds Japanese) and records the page on screen in the
 * settings file, both before Open, so the dialog finds them when it is given the book path and
 * shown. It then drives the widgets by object name and checks three things: the exact bytes left
 * in the book, the dialog's visibility and result, and the messages recorded by m_ui. Dialogs run
 * with exec, and the page link dialog that the editor opens, are handled by ModalAnswer callbacks
 * while they are up.
 */
#include "editor/page_edit_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <memory>
#include <optional>
#include <string_view>

#include "editor/page_link_dlg.h"
#include "editor_fixture.h"

namespace brisca::test {
namespace {

class PageEditDlgTest : public EditorTest {
 protected:
  // The editor as the viewer opens it, shown and active, fields filled.
  std::unique_ptr<CPageEditDlg> Open() const {
    // SetBookPath comes before show, and the wait for activation comes before the keyboard and
    // focus checks. If the window never becomes active, the EXPECT records a failure but the
    // dialog is still returned.
    auto dlg = std::make_unique<CPageEditDlg>();
    dlg->SetBookPath(Book());
    dlg->show();
    dlg->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    return dlg;
  }
  static QLineEdit* Title(const CPageEditDlg& dlg) { return Child<QLineEdit>(dlg, "titleEdit"); }
  static QPlainTextEdit* Body(const CPageEditDlg& dlg) {
    return Child<QPlainTextEdit>(dlg, "bodyEdit");
  }
  // The anchor goes at start and the cursor at end, so start greater than end gives a backward
  // selection. For example, 5 then 2 selects "abc" in "x abc y" with the cursor before it.
  static void Select(QPlainTextEdit* body, int start, int end) {
    QTextCursor cursor = body->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    body->setTextCursor(cursor);
  }
};

// The book is written through Sj. An empty title and body are expected when the page id names no
// page.
struct OpenCase {
  std::string_view book;                 // UTF-8, stored as CP932
  std::optional<std::string_view> page;  // history/page; nullopt: no such key
  std::string_view title;
  std::string_view body;
};

// Ids "7" and "01" match no page in a book holding only [#1]: the page id is compared as text, so
// "01" does not reach page 1.
const OpenCase kOpenCases[] = {
    // Leading blanks of the title go, blanks inside and after it stay; trailing
    // empty lines of the body are not shown.
    {"[#1]A\r\na\r\n[#2] \t データ  駅 \r\n  x\r\ny\r\n\r\n \r\n[#3]C\r\n", "2", "データ  駅 ",
     "  x\ny"},
    // A full-width space is text, not white space.
    {"[#1]　T\r\nb　\r\n", "1", "　T", "b　"},
    {"[#1]A\r\na\r\n", "7", "", ""},
    {"[#1]A\r\na\r\n", "01", "", ""},
    // Without a page on record, the page edited is the contents page.
    {"[#1]A\r\na\r\n[#]Contents\r\nc\r\n", std::nullopt, "Contents", "c"},
};

TEST_F(PageEditDlgTest, OpensOnThePageOnScreen) {
  for (const auto& c : kOpenCases) {
    WriteBook(Sj(c.book));
    // The settings file is reset every round, so the page recorded for one case cannot carry over
    // into the nullopt case. That case needs the key to be absent.
    m_dir.WriteFile(core::SettingsPath(), "[history]\r\n");
    if (c.page) SetPageOnScreen(*c.page);
    const auto dlg = Open();
    // PageId reports the recorded id even when the book has no such page. With no key it is empty,
    // which is the id of the [#] contents page.
    EXPECT_EQ(dlg->PageId(), c.page.value_or(""));
    EXPECT_EQ(Title(*dlg)->text(), U(c.title)) << c.book;
    EXPECT_EQ(Body(*dlg)->toPlainText(), U(c.body)) << c.book;
  }
  EXPECT_TRUE(m_ui.messages.empty());
}

// The book's last line "x" has no CRLF. The save ends it with one, adds one empty line, then
// appends [#2]. Each body line, including the empty one, ends in CRLF.
TEST_F(PageEditDlgTest, UpdateAppendsAPageTheBookDoesNotHold) {
  WriteBook("[#1]One\r\nx");
  SetPageOnScreen("2");
  const auto dlg = Open();
  Title(*dlg)->setText(U("二 Two"));
  Body(*dlg)->setPlainText(U("a\n\nデータ"));
  Click(*dlg, "updateButton");

  EXPECT_EQ(BookBytes(), Sj("[#1]One\r\nx\r\n\r\n[#2]二 Two\r\na\r\n\r\nデータ\r\n"));
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_TRUE(m_ui.messages.empty());
}

// Pasting into the single-line title turns both \n and \r\n into one space each. Page 1 also gains
// an empty line before its heading, as every updated page does.
TEST_F(PageEditDlgTest, PastedLineBreaksStayOutOfTheHeading) {
  WriteBook("[#1]A\r\nx\r\n");
  SetPageOnScreen("1");
  const auto dlg = Open();
  QGuiApplication::clipboard()->setText(QStringLiteral("Hotels\nnear\r\nthe station"));
  Title(*dlg)->selectAll();
  Title(*dlg)->paste();
  Click(*dlg, "updateButton");
  EXPECT_EQ(BookBytes(), "\r\n[#1]Hotels near the station\r\nx\r\n");
}

// Page 2 starts with one empty line before it and two after it. Saving moves to two empty lines
// before it and none after.
TEST_F(PageEditDlgTest, UpdatingAMiddlePageAddsOneEmptyLineBeforeItEachTime) {
  WriteBook("[#1]A\r\na1\r\n\r\n[#2]B\r\nb1\r\n\r\n\r\n[#3]C\r\nc1\r\n");
  SetPageOnScreen("2");
  {
    const auto dlg = Open();
    Body(*dlg)->setPlainText(QStringLiteral("b2"));
    Click(*dlg, "updateButton");
    EXPECT_FALSE(dlg->isVisible());
  }
  // The empty lines that ended page 2 are gone: page 3 follows its last line.
  EXPECT_EQ(BookBytes(), "[#1]A\r\na1\r\n\r\n\r\n[#2]B\r\nb2\r\n[#3]C\r\nc1\r\n");
  {
    // The first dialog was destroyed when its block ended; this one reopens the same page. Saving
    // again unchanged adds a third empty line before [#2].
    const auto dlg = Open();
    Click(*dlg, "updateButton");
  }
  EXPECT_EQ(BookBytes(), "[#1]A\r\na1\r\n\r\n\r\n\r\n[#2]B\r\nb2\r\n[#3]C\r\nc1\r\n");
}

// Text CP932 cannot hold is refused before anything is written. The first such character is named
// inside 「」 in a message and is selected in its field.
TEST_F(PageEditDlgTest, TextTheBookCannotHoldIsRefusedAndKept) {
  const std::string book = Sj("[#1]A\r\na\r\n");
  WriteBook(book);
  SetPageOnScreen("1");
  const auto dlg = Open();
  Title(*dlg)->setText(U("x😀y"));
  Click(*dlg, "updateButton");
  ASSERT_EQ(m_ui.messages.size(), 1u);
  EXPECT_NE(m_ui.messages[0].text.find("「😀」"), std::string::npos) << m_ui.messages[0].text;
  EXPECT_EQ(Title(*dlg)->selectedText(), U("😀"));

  Title(*dlg)->setText(QStringLiteral("A"));
  Body(*dlg)->setPlainText(U("line\nmañana é"));
  Click(*dlg, "updateButton");
  ASSERT_EQ(m_ui.messages.size(), 2u);
  // In the body the character reported is ñ, and focus moves to the body so the selection can be
  // seen.
  EXPECT_NE(m_ui.messages[1].text.find("「ñ」"), std::string::npos) << m_ui.messages[1].text;
  EXPECT_EQ(Body(*dlg)->textCursor().selectedText(), U("ñ"));
  EXPECT_TRUE(Body(*dlg)->hasFocus());

  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(Body(*dlg)->toPlainText(), U("line\nmañana é"));
  EXPECT_EQ(BookBytes(), book);
}

TEST_F(PageEditDlgTest, FailedSaveKeepsTheDialogOpenWithTheText) {
  const std::string book = "[#1]A\r\na\r\n";
  WriteBook(book);
  SetPageOnScreen("1");
  // The book cannot be rewritten while its temporary file's place is taken.
  std::filesystem::path blocker = Book();
  blocker += ".temp";
  std::filesystem::create_directory(blocker);

  CPageEditDlg dlg;
  dlg.SetBookPath(Book());
  // The dialog runs modally through exec. The callback makes a save fail, checks the warning and
  // the kept text, then removes the blocker so the second Update can succeed and exec can return
  // Accepted.
  ModalAnswer dialogAnswer(ModalAnswer::On<CPageEditDlg>([&](CPageEditDlg& open) {
    Body(open)->setPlainText(QStringLiteral("new"));
    Click(open, "updateButton");
    EXPECT_TRUE(open.isVisible());
    EXPECT_EQ(Body(open)->toPlainText(), QStringLiteral("new"));
    EXPECT_EQ(BookBytes(), book);
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_NE(m_ui.messages[0].text.find("ページを保存できませんでした。"), std::string::npos);
    EXPECT_EQ(m_ui.messages[0].icon, platform::MsgIcon::Warning);

    std::filesystem::remove(blocker);
    Click(open, "updateButton");
  }));
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(BookBytes(), "\r\n[#1]A\r\nnew\r\n");
}

TEST_F(PageEditDlgTest, AReadOnlyBookIsRefusedByNameAndLeftAsItWas) {
  const std::string book = "[#1]A\r\na\r\n";
  WriteBook(book);
  SetPageOnScreen("1");
  namespace fs = std::filesystem;
  // Mode 0444: the check after the refused save confirms that the editor does not change the
  // book's permissions.
  fs::permissions(Book(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto dlg = Open();
  Body(*dlg)->setPlainText(QStringLiteral("new"));
  Click(*dlg, "updateButton");
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(Body(*dlg)->toPlainText(), QStringLiteral("new"));
  EXPECT_EQ(BookBytes(), book);
  EXPECT_EQ(fs::status(Book()).permissions() & fs::perms::all, fs::perms(0444));
  ASSERT_EQ(m_ui.messages.size(), 1u);
  // The refusal message quotes the book's full path. It is compared whole, not searched.
  EXPECT_EQ(m_ui.messages[0].text, "ブック『" + Book().string() +
                                       "』は書き込みが禁止されているため、ページを保存できません。"
                                       "\n入力した内容はそのまま残っています。");
  fs::permissions(Book(), fs::perms(0644));
}

// No book is written here. Opening reports one open error and leaves the fields empty.
TEST_F(PageEditDlgTest, MissingBookIsReportedAndNothingTypedIsLost) {
  SetPageOnScreen("1");
  const auto dlg = Open();
  ASSERT_EQ(m_ui.messages.size(), 1u);
  EXPECT_EQ(m_ui.messages[0].caption, "オープンエラー");
  EXPECT_TRUE(Title(*dlg)->text().isEmpty());
  EXPECT_TRUE(Body(*dlg)->toPlainText().isEmpty());

  Body(*dlg)->setPlainText(QStringLiteral("typed"));
  Click(*dlg, "updateButton");
  // Update tries the book again: a second open error, then the save failure, for three messages in
  // all. No book file is created.
  ASSERT_EQ(m_ui.messages.size(), 3u);
  EXPECT_EQ(m_ui.messages[1].caption, "オープンエラー");
  EXPECT_NE(m_ui.messages[2].text.find("ページを保存できませんでした。"), std::string::npos);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(Body(*dlg)->toPlainText(), QStringLiteral("typed"));
  EXPECT_FALSE(std::filesystem::exists(Book()));
}

// selectionStart may be larger than selectionEnd, which gives a backward selection from Select.
struct MarkupCase {
  const char* button;
  std::string_view body;
  int selectionStart;
  int selectionEnd;
  std::string_view inserted;  // what replaces the selection and stays on the clipboard
};

// An empty selection gets a sample word between the button's tags. A selection spanning a line
// break keeps the break inside the tags.
const MarkupCase kMarkupCases[] = {
    {"boldButton", "x abc y", 2, 5, "<b>abc</b>"},
    {"boldButton", "x abc y", 5, 2, "<b>abc</b>"},
    {"boldButton", "xy", 1, 1, "<b>太字にしたい文字</b>"},
    {"blueButton", "駅まで\n徒歩", 1, 5, "<font color=blue>まで\n徒</font>"},
    {"blueButton", "", 0, 0, "<font color=blue>青字</font>"},
    {"redButton", "abc", 0, 3, "<font color=red>abc</font>"},
    {"redButton", "abc", 3, 3, "<font color=red>赤字</font>"},
};

TEST_F(PageEditDlgTest, MarkupButtonsWrapTheSelectionOrInsertASample) {
  WriteBook("[#1]A\r\n");
  SetPageOnScreen("1");
  for (const auto& c : kMarkupCases) {
    const auto dlg = Open();
    QPlainTextEdit* body = Body(*dlg);
    body->setPlainText(U(c.body));
    Select(body, c.selectionStart, c.selectionEnd);
    // Filled with other text first, so the clipboard check below shows that the markup overwrote
    // it.
    QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    Click(*dlg, c.button);

    // The text before and after the insertion is cut at the smaller and larger selection ends.
    // This works for either direction. For example, 5,2 in "x abc y" gives "x " and " y".
    const QString before = U(c.body).left(std::min(c.selectionStart, c.selectionEnd));
    const QString after = U(c.body).mid(std::max(c.selectionStart, c.selectionEnd));
    EXPECT_EQ(body->toPlainText(), before + U(c.inserted) + after) << c.button << c.body;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), U(c.inserted));
    // The cursor ends just after the inserted markup, with nothing selected. Positions are in
    // QString units.
    EXPECT_EQ(body->textCursor().position(), (before + U(c.inserted)).size());
    EXPECT_FALSE(body->textCursor().hasSelection());
    EXPECT_TRUE(body->hasFocus()) << c.button;
    // transferEdit is hidden and empty again once the button has done its work.
    const auto* transfer = Child<QPlainTextEdit>(*dlg, "transferEdit");
    EXPECT_FALSE(transfer->isVisible());
    EXPECT_TRUE(transfer->toPlainText().isEmpty());
  }
}

TEST_F(PageEditDlgTest, KeyboardAloneEditsAndSavesThePage) {
  WriteBook("[#1]A\r\nx\r\n");
  SetPageOnScreen("1");
  const auto dlg = Open();
  QLineEdit* title = Title(*dlg);
  QPlainTextEdit* body = Body(*dlg);
  // Focus starts in the title when the dialog opens.
  EXPECT_EQ(QApplication::focusWidget(), title);

  // Tab passes over the markup buttons: title, body, Cancel, Update.
  const QWidget* order[] = {body, Child<QPushButton>(*dlg, "cancelButton"),
                            Child<QPushButton>(*dlg, "updateButton"), title, body};
  // Each Tab goes from whatever holds focus now, and the loop ends back in the body after wrapping
  // past the title.
  for (const QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }

  // Return in the body is a line break, not the default button.
  QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(body, Qt::Key_Return);
  QTest::keyClicks(body, QStringLiteral("y "));
  // A mnemonic presses its button the way a click does, once the press has
  // been shown.
  QTest::keyClick(body, Qt::Key_R, Qt::AltModifier);
  const QString expected = U("x\ny <font color=red>赤字</font>");
  // The mnemonic's click arrives later, so the test waits for the text rather than checking at
  // once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return body->toPlainText() == expected; }));
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(body->toPlainText(), expected);
  EXPECT_TRUE(body->hasFocus());

  // Alt+E presses Update, which closes the dialog as Accepted. Page 1 gains its leading empty
  // line.
  QTest::keyClick(body, Qt::Key_E, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->isVisible(); }));
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(BookBytes(), Sj("\r\n[#1]A\r\nx\r\ny <font color=red>赤字</font>\r\n"));
}

TEST_F(PageEditDlgTest, CancelEscAndCloseBoxWriteNothing) {
  const std::string book = "[#1]A\r\nx\r\n";
  WriteBook(book);
  SetPageOnScreen("1");
  // Cancel, Esc and the close box each end as Rejected with the book's bytes unchanged, even
  // though the body was changed first.
  const std::function<void(CPageEditDlg&)> closers[] = {
      [](CPageEditDlg& dlg) { Click(dlg, "cancelButton"); },
      [](CPageEditDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); },
      [](CPageEditDlg& dlg) { dlg.close(); },
  };
  for (const auto& close : closers) {
    const auto dlg = Open();
    Body(*dlg)->setPlainText(QStringLiteral("changed"));
    close(*dlg);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(BookBytes(), book);
  }
}

// body is the editor text expected after the link dialog closes. The start is always "abc" with
// "b" selected.
struct LinkCase {
  std::string_view typed;
  bool pressOk;  // else Cancel
  std::string_view body;
};

// "007" becomes [7] and "0" becomes [0]: the number is inserted, not the typed digits. Cancel
// leaves "abc" alone.
const LinkCase kLinkCases[] = {
    {"007", true, "a[7]c"},
    {"0", true, "a[0]c"},
    {"12", false, "abc"},
};

TEST_F(PageEditDlgTest, PageLinkInsertsTheNumberAsTyped) {
  WriteBook("[#1]A\r\n");
  SetPageOnScreen("1");
  for (const auto& c : kLinkCases) {
    const auto dlg = Open();
    QPlainTextEdit* body = Body(*dlg);
    body->setPlainText(QStringLiteral("abc"));
    Select(body, 1, 2);
    // The answer is set up before the click that opens the link dialog, and it uses the current
    // case by reference.
    ModalAnswer dialogAnswer(ModalAnswer::On<CPageLinkDlg>([&c](CPageLinkDlg& link) {
      QTest::keyClicks(Child<QLineEdit>(link, "pageNumberEdit"), U(c.typed));
      Click(link, c.pressOk ? "okButton" : "cancelButton");
    }));
    Click(*dlg, "pageLinkButton");
    EXPECT_EQ(body->toPlainText(), U(c.body)) << c.typed;
    if (c.pressOk) {
      // Handing the activation back after a modal dialog is the desktop's
      // part; the editor's is to have the body as its focus widget.
      EXPECT_EQ(dlg->focusWidget(), body);
      // The marker went by way of the clipboard, which still holds it.
      EXPECT_EQ(QGuiApplication::clipboard()->text(), U(c.body).mid(1).chopped(1));
    }
  }
}

// Every caption must be readable whole, whatever font the desktop puts in place
// of the Japanese Gothic the dialogs ask for.
void ExpectWholeTexts(QDialog& dlg) {
  // The dialog must be exposed before the children's sizes are laid out. ASSERT returns from this
  // function early if it never is.
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const QRect inside = dlg.rect();
  for (const QWidget* widget : dlg.findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    // Only labels and buttons are checked. Other visible widgets are skipped.
    if (!qobject_cast<const QLabel*>(widget) && !qobject_cast<const QAbstractButton*>(widget)) {
      continue;
    }
    // A caption narrower than its size hint would be cut, and one extending outside the dialog's
    // rect would be clipped.
    EXPECT_GE(widget->width(), widget->sizeHint().width()) << widget->objectName().toStdString();
    EXPECT_TRUE(inside.contains(QRect(widget->mapTo(&dlg, QPoint()), widget->size())));
  }
}

TEST_F(PageEditDlgTest, DialogsShowEveryCaptionWhole) {
  WriteBook("[#1]A\r\n");
  SetPageOnScreen("1");
  // The editor needs a book path to be shown. The link dialog is checked with nothing set up.
  CPageEditDlg editor;
  editor.SetBookPath(Book());
  ExpectWholeTexts(editor);
  CPageLinkDlg link;
  ExpectWholeTexts(link);
}

}  // namespace
}  // namespace brisca::test
