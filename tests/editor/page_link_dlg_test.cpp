/*
 * Tests CPageLinkDlg run modally with exec. A ModalAnswer callback types into pageNumberEdit and
 * closes the dialog one of five ways, then the test checks exec's result and PageNumber. The
 * number is kept only on acceptance: every rejected case reads kNoPageNumber even though the field
 * held digits. The last test checks ModalAnswer itself: when the awaited dialog never comes, the
 * test fails and the dialog that is up is closed.
 */
#include "editor/page_link_dlg.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <cstdint>
#include <functional>
#include <string_view>

#include "editor_fixture.h"

namespace brisca::test {
namespace {

// Two ways accept, Ok and Return in the field; three reject, Cancel, Esc and the close box.
enum class Close { Ok, Return, Cancel, Esc, CloseBox };

struct LinkCase {
  std::string_view typed;
  Close close;
  std::string_view field;  // what the field shows before closing
  // 64-bit because PageNumber must hold ten digits, such as 9876543210.
  std::int64_t number;
  int result;
};

// Eleven digits were typed but the field keeps ten: the last "9" is dropped. Letters, minus signs
// and spaces are refused, so "x1-2 " leaves "12".
constexpr LinkCase kCases[] = {
    {"007", Close::Ok, "007", 7, QDialog::Accepted},
    {"0", Close::Return, "0", 0, QDialog::Accepted},
    // The field takes digits only.
    {"x1-2 ", Close::Ok, "12", 12, QDialog::Accepted},
    // Ten digits, the longest page number, go beyond a 32-bit number.
    {"98765432109", Close::Ok, "9876543210", 9876543210, QDialog::Accepted},
    {"12", Close::Cancel, "12", CPageLinkDlg::kNoPageNumber, QDialog::Rejected},
    {"12", Close::Esc, "12", CPageLinkDlg::kNoPageNumber, QDialog::Rejected},
    {"12", Close::CloseBox, "12", CPageLinkDlg::kNoPageNumber, QDialog::Rejected},
};

TEST(PageLinkDlg, TakesTheNumberOnlyOnOk) {
  for (const auto& c : kCases) {
    CPageLinkDlg dlg;
    ModalAnswer dialogAnswer(ModalAnswer::On<CPageLinkDlg>([&c](CPageLinkDlg& open) {
      auto* field = Child<QLineEdit>(open, "pageNumberEdit");
      // Focus starts in the number field, so typing needs no click.
      EXPECT_EQ(QApplication::focusWidget(), field);
      QTest::keyClicks(field, U(c.typed));
      EXPECT_EQ(field->text(), U(c.field));
      switch (c.close) {
        case Close::Ok:
          Click(open, "okButton");
          break;
        case Close::Return:
          QTest::keyClick(field, Qt::Key_Return);
          break;
        case Close::Cancel:
          Click(open, "cancelButton");
          break;
        case Close::Esc:
          QTest::keyClick(field, Qt::Key_Escape);
          break;
        case Close::CloseBox:
          open.close();
          break;
      }
    }));
    EXPECT_EQ(dlg.exec(), c.result) << c.typed;
    EXPECT_EQ(dlg.PageNumber(), c.number) << c.typed;
  }
}

// Ok on an empty field neither closes the dialog nor sets a number. Only the second Ok, after "5",
// accepts.
TEST(PageLinkDlg, OkWithAnEmptyFieldKeepsTheDialogOpen) {
  CPageLinkDlg dlg;
  ModalAnswer dialogAnswer(ModalAnswer::On<CPageLinkDlg>([](CPageLinkDlg& open) {
    Click(open, "okButton");
    EXPECT_TRUE(open.isVisible());
    EXPECT_EQ(open.PageNumber(), CPageLinkDlg::kNoPageNumber);
    QTest::keyClicks(Child<QLineEdit>(open, "pageNumberEdit"), QStringLiteral("5"));
    Click(open, "okButton");
  }));
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(dlg.PageNumber(), 5);
}

// Waits a short while for a link dialog while another dialog is up instead;
// a statement that checks for failures may not use the test's locals.
void WaitForTheLinkDialogWhileAnotherIsUp() {
  ModalAnswer dialogAnswer(ModalAnswer::On<CPageLinkDlg>([](CPageLinkDlg&) {}), 50);
  QDialog other;
  // Rejected shows that ModalAnswer closed this other dialog when the awaited one did not come.
  EXPECT_EQ(other.exec(), QDialog::Rejected);
}

TEST(ModalAnswer, ADialogThatNeverComesFailsAndTheOneUpIsClosed) {
  // The failure must name the dialog class that was awaited.
  EXPECT_NONFATAL_FAILURE(WaitForTheLinkDialogWhileAnotherIsUp(),
                          "no brisca::CPageLinkDlg came up");
}

}  // namespace
}  // namespace brisca::test
