/*
 * Drives QtUiPort's message boxes and file dialogs with ModalAnswer. A ModalAnswer runs a callback
 * on each modal the port opens, passing the round number. It records the modal's title, button
 * texts, default button, class name and file name, and counts the rounds. Press turns a button
 * text, or empty for Esc, into such a callback, and the first test wraps it so the body text is
 * captured before pressing. A default-built ModalAnswer is used where a modal is to be closed
 * without any choice, and each test creates a TempDir before any modal is shown.
 */
#include "qtport/qt_ui_port.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>
#include <functional>

#include "support/modal_answer.h"
#include "support/temp_dir.h"

namespace brisca::test {
namespace {

// Clicks the button with `text`, or presses Esc when it is empty.
ModalAnswer::Answer Press(std::string text) {
  // Runs on every round. An empty text sends Esc; otherwise it clicks the button whose text
  // matches exactly, mnemonic such as "(&Y)" included.
  return ModalAnswer::Every([text](QWidget& modal, int) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    // A failed ASSERT here returns from this lambda only, not from the test.
    ASSERT_NE(box, nullptr);
    if (text.empty()) {
      QTest::keyClick(box, Qt::Key_Escape);
      return;
    }
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().toStdString() == text) {
        button->click();
        return;
      }
    }
    // With no matching button the box is still rejected, so ShowMessage returns instead of waiting
    // on it.
    ADD_FAILURE() << "no button " << text;
    box->reject();
  });
}

// The viewer's boxes have no owner, the installer's belong to the active
// window; both offer the same Japanese buttons and answer the one chosen.
TEST(QtUiPort, MessageBoxesOfferJapaneseButtonsAndAnswerTheOneChosen) {
  using platform::MsgButtons;
  using platform::MsgResult;
  using Owner = QtUiPort::Owner;
  // defaultButton is a zero-based index into the buttons in the order the MsgButtons name lists
  // them: with YesNoCancel, 1 marks "いいえ(&N)" and 2 marks "キャンセル". defaultText is that button's
  // text, and answer is what ShowMessage must return.
  struct BoxCase {
    Owner owner;
    std::string caption;
    MsgButtons buttons;
    int defaultButton;
    std::string press;  // empty: Esc
    std::vector<std::string> offered;
    std::string defaultText;
    MsgResult answer;
    std::string shownCaption;
  };
  const std::vector<std::string> yesNo = {"はい(&Y)", "いいえ(&N)"};
  const std::vector<std::string> yesNoCancel = {"はい(&Y)", "いいえ(&N)", "キャンセル"};
  const std::string del = "ブックの削除";
  const std::string install = "ブリスカのインストール";
  const std::string brisca = "ブリスカ";
  // Esc answers Cancel where a Cancel button exists, No for YesNo and Ok for a lone OK, whatever
  // the default index is.
  const BoxCase cases[] = {
      {Owner::None, del, MsgButtons::Ok, 0, "OK", {"OK"}, "OK", MsgResult::Ok, del},
      {Owner::None, del, MsgButtons::Ok, 0, "", {"OK"}, "OK", MsgResult::Ok, del},
      {Owner::None,
       del,
       MsgButtons::OkCancel,
       0,
       "OK",
       {"OK", "キャンセル"},
       "OK",
       MsgResult::Ok,
       del},
      {Owner::None,
       del,
       MsgButtons::OkCancel,
       0,
       "",
       {"OK", "キャンセル"},
       "OK",
       MsgResult::Cancel,
       del},
      {Owner::None, del, MsgButtons::YesNo, 0, "はい(&Y)", yesNo, "はい(&Y)", MsgResult::Yes, del},
      {Owner::None, del, MsgButtons::YesNo, 1, "いいえ(&N)", yesNo, "いいえ(&N)", MsgResult::No,
       del},
      {Owner::None, del, MsgButtons::YesNo, 1, "", yesNo, "いいえ(&N)", MsgResult::No, del},
      {Owner::None, del, MsgButtons::YesNoCancel, 1, "はい(&Y)", yesNoCancel, "いいえ(&N)",
       MsgResult::Yes, del},
      {Owner::None, del, MsgButtons::YesNoCancel, 2, "いいえ(&N)", yesNoCancel, "キャンセル",
       MsgResult::No, del},
      {Owner::None, del, MsgButtons::YesNoCancel, 0, "", yesNoCancel, "はい(&Y)", MsgResult::Cancel,
       del},
      // An empty caption shows as "エラー".
      {Owner::ActiveWindow, "", MsgButtons::Ok, 0, "OK", {"OK"}, "OK", MsgResult::Ok, "エラー"},
      {Owner::ActiveWindow,
       install,
       MsgButtons::OkCancel,
       0,
       "キャンセル",
       {"OK", "キャンセル"},
       "OK",
       MsgResult::Cancel,
       install},
      {Owner::ActiveWindow, brisca, MsgButtons::YesNo, 0, "いいえ(&N)", yesNo, "はい(&Y)",
       MsgResult::No, brisca},
      {Owner::ActiveWindow, brisca, MsgButtons::YesNoCancel, 0, "はい(&Y)", yesNoCancel, "はい(&Y)",
       MsgResult::Yes, brisca},
      {Owner::ActiveWindow, brisca, MsgButtons::YesNoCancel, 0, "キャンセル", yesNoCancel,
       "はい(&Y)", MsgResult::Cancel, brisca},
  };
  TempDir temp;
  for (const BoxCase& c : cases) {
    // Names the case in failure output, for example "ブックの削除 キャンセル default 2 press いいえ(&N)".
    const std::string label = c.shownCaption + " " + c.offered.back() + " default " +
                              std::to_string(c.defaultButton) + " press " +
                              (c.press.empty() ? "Esc" : c.press);
    // A fresh port for each case, so each box gets the owner its case names.
    QtUiPort port(c.owner);
    std::string text;
    ModalAnswer answer(
        ModalAnswer::Every([&text, press = Press(c.press)](QWidget& modal, int round) {
          if (auto* box = qobject_cast<QMessageBox*>(&modal)) text = box->text().toStdString();
          press.run(modal, round);
        }));
    EXPECT_EQ(port.ShowMessage({"『Guide』を削除します。よろしいですか？", c.caption,
                                platform::MsgIcon::Question, c.buttons, c.defaultButton}),
              c.answer)
        << label;
    // title is the window title ModalAnswer saw; among these cases it differs from the caption
    // only when the caption is empty.
    EXPECT_EQ(answer.title, c.shownCaption) << label;
    EXPECT_EQ(text, "『Guide』を削除します。よろしいですか？") << label;
    // The box orders its buttons by role for the desktop; the set is what counts.
    std::vector<std::string> offered = c.offered;
    std::sort(offered.begin(), offered.end());
    std::sort(answer.buttons.begin(), answer.buttons.end());
    EXPECT_EQ(answer.buttons, offered) << label;
    EXPECT_EQ(answer.defaultButton, c.defaultText) << label;
  }
}

// Every case passes default index 1, yet YesNoCancel answers Cancel rather than the default No, so
// closing follows the buttons offered, not the default.
TEST(QtUiPort, AMessageBoxClosedWithoutAChoiceAnswersLikeItsCancelOrNoButton) {
  struct BoxCase {
    platform::MsgButtons buttons;
    platform::MsgResult answer;
  };
  const BoxCase cases[] = {{platform::MsgButtons::Ok, platform::MsgResult::Ok},
                           {platform::MsgButtons::YesNo, platform::MsgResult::No},
                           {platform::MsgButtons::YesNoCancel, platform::MsgResult::Cancel}};
  TempDir temp;
  QtUiPort port;
  for (const BoxCase& c : cases) {
    // A new closer for each case, so its title and className belong to this box alone.
    ModalAnswer closer;
    const platform::MsgResult answer =
        port.ShowMessage({"『Guide』を削除します。よろしいですか？", "ブックの削除",
                          platform::MsgIcon::Question, c.buttons, 1});
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(closer.title, "ブックの削除");
    EXPECT_EQ(closer.className, "QMessageBox");
  }
}

TEST(QtUiPort, ACancelledFileDialogChoosesNothing) {
  TempDir temp;  // the file dialog keeps its settings under HOME
  QtUiPort port;
  // The closer dismisses the dialog, and ChooseFile then returns no path.
  ModalAnswer closer;
  platform::FileDialogRequest request;
  request.caption = "ブックの登録";
  request.filterName = "テキスト形式(*.txt)";
  request.filterPattern = "*.txt";
  EXPECT_FALSE(port.ChooseFile(request).has_value());
  EXPECT_EQ(closer.title, "ブックの登録");
  EXPECT_EQ(closer.className, "QFileDialog");
}

TEST(QtUiPort, FileDialogsStartWithTheInitialNameInTheirNameField) {
  TempDir temp;
  QtUiPort port;
  // Both the open and the save dialog are checked, and each is rejected at once, so only what it
  // first shows is compared.
  for (const bool save : {false, true}) {
    platform::FileDialogRequest request;
    request.save = save;
    request.caption = save ? "名前を付けて保存" : "ブックの登録";
    request.filterName = "テキスト形式(*.txt)";
    request.filterPattern = "*.txt";
    request.initialDir = temp.dataDir();
    request.initialName = "*.txt";
    request.defaultExtension = "txt";
    ModalAnswer answer(
        ModalAnswer::Every([](QWidget& modal, int) { qobject_cast<QDialog*>(&modal)->reject(); }));
    EXPECT_FALSE(port.ChooseFile(request).has_value());
    EXPECT_EQ(answer.title, request.caption);
    EXPECT_EQ(answer.fileName, "*.txt") << request.caption;
  }
}

// After an accept with "*.txt" the port shows the save dialog again, so the callback acts per
// round. A third round is rejected, so a wrong loop ends instead of hanging.
TEST(QtUiPort, ASaveDialogAcceptedWithTheWildcardNameAsksAgain) {
  TempDir temp;
  QtUiPort port;
  platform::FileDialogRequest request;
  request.save = true;
  request.caption = "名前を付けて保存";
  request.filterName = "ブックファイル(*.txt)";
  request.filterPattern = "*.txt";
  request.initialDir = temp.dataDir();
  request.initialName = "*.txt";
  request.defaultExtension = "txt";
  ModalAnswer answer(ModalAnswer::Every([](QWidget& modal, int round) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    ASSERT_NE(dialog, nullptr);
    // The dialog's name field, found by its Qt object name.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QDialog* base = dialog;  // accept() is public there
    if (round == 0) {
      base->accept();  // "*.txt" as it stands
    } else if (round == 1) {
      name->setText(QStringLiteral("Hotel"));
      base->accept();
    } else {
      base->reject();
    }
  }));
  const std::optional<std::filesystem::path> chosen = port.ChooseFile(request);
  // Two dialogs were shown: the wildcard accept that was refused, and the one with "Hotel".
  EXPECT_EQ(answer.rounds, 2);
  EXPECT_EQ(answer.fileName, "*.txt");  // shown again the second time
  // The typed "Hotel" gains the default extension "txt" and lies in initialDir.
  EXPECT_EQ(chosen, std::optional(temp.dataDir() / "Hotel.txt"));
}

}  // namespace
}  // namespace brisca::test
