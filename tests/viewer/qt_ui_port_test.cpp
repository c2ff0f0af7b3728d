/*
 * Tests QtUiPort's message boxes and file dialogs by pairing each blocking ShowMessage or
 * ChooseFile call with a helper that answers the dialog from inside that call's event loop.
 * ModalAnswer polls for the active modal widget and records its title, the message box's button
 * texts and default button, and the file dialog's name field. It then hands the widget to a
 * callback that clicks a button, presses Esc, accepts or rejects. The fixture's ModalCloser covers
 * dialogs closed without a choice. Each test compares the port's returned answer with what the
 * helper saw on screen.
 */
#include "qtport/qt_ui_port.h"

#include <QFileDialog>
#include <QMessageBox>
#include <algorithm>
#include <functional>

#include "viewer_fixture.h"

namespace brisca::test {
namespace {

// Answers every modal dialog that shows while it lives: records what the
// dialog offers, then runs `answer` on it with how many were answered before.
class ModalAnswer : public QObject {
 public:
  // Wraps a one-argument answer in a lambda that drops the round count, then delegates to the
  // two-argument constructor.
  explicit ModalAnswer(std::function<void(QWidget*)> answer)
      : ModalAnswer([answer](QWidget* modal, int) { answer(modal); }) {}
  explicit ModalAnswer(std::function<void(QWidget*, int)> answer) : m_answer(std::move(answer)) {
    // The timer polls every 5 ms instead of waiting on a signal, because the dialog only exists
    // inside the blocking call's own event loop; destroying the ModalAnswer destroys the timer and
    // ends the polling.
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // Ticks with no modal showing, before the dialog opens or between two dialogs, record
      // nothing and do not count as a round.
      if (modal == nullptr) return;
      // Only the button list is cleared per round; defaultButton and fileName keep an earlier
      // round's value when a later dialog has no default button or no name field.
      buttons.clear();
      title = modal->windowTitle().toStdString();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        for (QAbstractButton* button : box->buttons()) {
          buttons.push_back(button->text().toStdString());
        }
        if (box->defaultButton() != nullptr) {
          defaultButton = box->defaultButton()->text().toStdString();
        }
      }
      // Message boxes have no child of this object name, so only file dialogs update fileName.
      if (auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        fileName = edit->text().toStdString();
      }
      // rounds is incremented after the call, so the first dialog answered sees 0 and the second
      // sees 1.
      m_answer(modal, rounds++);
    });
    m_timer.start();
  }
  std::string title;
  std::vector<std::string> buttons;
  std::string defaultButton;
  std::string fileName;
  // Number of dialogs answered so far, and the round index that the next answer will receive.
  int rounds = 0;

 private:
  std::function<void(QWidget*, int)> m_answer;
  QTimer m_timer;
};

// Clicks the button with `text`, or presses Esc when it is empty.
std::function<void(QWidget*)> Press(std::string text) {
  return [text](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    // Inside this void lambda a failed ASSERT returns from the lambda only, leaving the dialog
    // open for later ticks.
    ASSERT_NE(box, nullptr);
    if (text.empty()) {
      // Esc lets the box choose its own escape answer, which the empty-press cases compare against
      // the expected MsgResult.
      QTest::keyClick(box, Qt::Key_Escape);
      return;
    }
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().toStdString() == text) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << text;
    // Rejecting after the failure ensures the blocking ShowMessage still returns, so the remaining
    // cases can run.
    box->reject();
  };
}

// Worked case: YesNoCancel with default index 2 offers はい(&Y), いいえ(&N) and キャンセル, makes キャンセル the
// default, and pressing いいえ(&N) answers No. Per the cases, the index counts in that order, and Esc
// on OkCancel answers Cancel while Esc on a lone OK answers Ok.
TEST(QtUiPort, MessageBoxesOfferJapaneseButtonsAndAnswerTheOneChosen) {
  using platform::MsgButtons;
  using platform::MsgResult;
  struct BoxCase {
    MsgButtons buttons;
    int defaultButton;
    std::string press;  // empty: Esc
    std::vector<std::string> offered;
    std::string defaultText;
    MsgResult answer;
  };
  const std::vector<std::string> yesNo = {"はい(&Y)", "いいえ(&N)"};
  const std::vector<std::string> yesNoCancel = {"はい(&Y)", "いいえ(&N)", "キャンセル"};
  const BoxCase cases[] = {
      {MsgButtons::Ok, 0, "OK", {"OK"}, "OK", MsgResult::Ok},
      {MsgButtons::Ok, 0, "", {"OK"}, "OK", MsgResult::Ok},
      {MsgButtons::OkCancel, 0, "OK", {"OK", "キャンセル"}, "OK", MsgResult::Ok},
      {MsgButtons::OkCancel, 0, "", {"OK", "キャンセル"}, "OK", MsgResult::Cancel},
      {MsgButtons::YesNo, 0, "はい(&Y)", yesNo, "はい(&Y)", MsgResult::Yes},
      {MsgButtons::YesNo, 1, "いいえ(&N)", yesNo, "いいえ(&N)", MsgResult::No},
      {MsgButtons::YesNo, 1, "", yesNo, "いいえ(&N)", MsgResult::No},
      {MsgButtons::YesNoCancel, 1, "はい(&Y)", yesNoCancel, "いいえ(&N)", MsgResult::Yes},
      {MsgButtons::YesNoCancel, 2, "いいえ(&N)", yesNoCancel, "キャンセル", MsgResult::No},
      {MsgButtons::YesNoCancel, 0, "", yesNoCancel, "はい(&Y)", MsgResult::Cancel},
  };
  TempDir temp;
  QtUiPort port;
  for (const BoxCase& c : cases) {
    // For the worked case above, the label reads "キャンセル default 2 press いいえ(&N)", so each failure
    // names its case.
    const std::string label = c.offered.back() + " default " + std::to_string(c.defaultButton) +
                              " press " + (c.press.empty() ? "Esc" : c.press);
    // A fresh answerer per case resets the recorded title and buttons and is running before
    // ShowMessage starts its loop.
    ModalAnswer answer(Press(c.press));
    EXPECT_EQ(port.ShowMessage({"『Guide』を削除します。よろしいですか？", "ブックの削除",
                                platform::MsgIcon::Question, c.buttons, c.defaultButton}),
              c.answer)
        << label;
    EXPECT_EQ(answer.title, "ブックの削除") << label;
    // The box orders its buttons by role for the desktop; the set is what counts.
    std::vector<std::string> offered = c.offered;
    std::sort(offered.begin(), offered.end());
    std::sort(answer.buttons.begin(), answer.buttons.end());
    EXPECT_EQ(answer.buttons, offered) << label;
    EXPECT_EQ(answer.defaultButton, c.defaultText) << label;
  }
}

// The answer does not follow the default button: every case passes default index 1, yet
// YesNoCancel answers Cancel, not No.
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
    ModalCloser closer;
    const platform::MsgResult answer =
        port.ShowMessage({"『Guide』を削除します。よろしいですか？", "ブックの削除",
                          platform::MsgIcon::Question, c.buttons, 1});
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(closer.title, "ブックの削除");
    EXPECT_EQ(closer.className, "QMessageBox");
  }
}

// The recorded class name shows that the port opens a QFileDialog widget, which is why a
// modal-widget closer can reach it.
TEST(QtUiPort, ACancelledFileDialogChoosesNothing) {
  TempDir temp;  // the file dialog keeps its settings under HOME
  QtUiPort port;
  ModalCloser closer;
  platform::FileDialogRequest request;
  request.caption = "ブックの登録";
  request.filterName = "テキスト形式(*.txt)";
  request.filterPattern = "*.txt";
  EXPECT_FALSE(port.ChooseFile(request).has_value());
  EXPECT_EQ(closer.title, "ブックの登録");
  EXPECT_EQ(closer.className, "QFileDialog");
}

// Runs the open and save variants; each is rejected at once, so only the title and the prefilled
// name field are checked.
TEST(QtUiPort, FileDialogsStartWithTheInitialNameInTheirNameField) {
  TempDir temp;
  QtUiPort port;
  for (const bool save : {false, true}) {
    platform::FileDialogRequest request;
    request.save = save;
    request.caption = save ? "名前を付けて保存" : "ブックの登録";
    request.filterName = "テキスト形式(*.txt)";
    request.filterPattern = "*.txt";
    request.initialDir = temp.dataDir();
    request.initialName = "*.txt";
    request.defaultExtension = "txt";
    // Rejecting ends ChooseFile with no path, which the next line expects.
    ModalAnswer answer([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(port.ChooseFile(request).has_value());
    EXPECT_EQ(answer.title, request.caption);
    EXPECT_EQ(answer.fileName, "*.txt") << request.caption;
  }
}

// Round 0 accepts the untouched wildcard name, and the port shows the dialog again instead of
// returning. Round 1 types Hotel and accepts, which yields dataDir/Hotel.txt with the default
// extension added.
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
  ModalAnswer answer([](QWidget* modal, int round) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // QFileDialog hides accept() as protected; calling through the QDialog pointer is allowed and
    // still dispatches to QFileDialog's override.
    QDialog* base = dialog;  // accept() is public there
    if (round == 0) {
      base->accept();  // "*.txt" as it stands
    } else if (round == 1) {
      name->setText(QStringLiteral("Hotel"));
      base->accept();
    } else {
      // Any third dialog is rejected so that a port that kept asking ends with nothing chosen
      // instead of hanging, and the rounds check then fails.
      base->reject();
    }
  });
  const std::optional<std::filesystem::path> chosen = port.ChooseFile(request);
  // Exactly two dialogs, one per accepted round; the reject branch never ran.
  EXPECT_EQ(answer.rounds, 2);
  EXPECT_EQ(answer.fileName, "*.txt");  // shown again the second time
  EXPECT_EQ(chosen, std::optional(temp.dataDir() / "Hotel.txt"));
}

}  // namespace
}  // namespace brisca::test
