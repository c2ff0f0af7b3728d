#pragma once

// Waiting in Qt tests: the one wait constant, a comparison that waits, and the
// one helper that answers modal dialogs. Tests wait on conditions with a
// deadline, never on time, and a result that never comes fails the test
// instead of hanging it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brisca::test {

// The longest a test waits for something the program does in the background
// or for a dialog to come up.
inline constexpr int kWaitMs = 20000;

}  // namespace brisca::test

// Waits until `actual` equals `expected` (the event loop runs meanwhile, so
// timers fire and started programs finish), then compares them. Unlike Qt's
// QTRY_COMPARE, whose failure only returns from the test function, a result
// that never comes fails the test here.
#define EXPECT_SOON_EQ(actual, expected)                                                   \
  do {                                                                                     \
    static_cast<void>(                                                                     \
        QTest::qWaitFor([&] { return (actual) == (expected); }, ::brisca::test::kWaitMs)); \
    EXPECT_EQ(actual, expected);                                                           \
  } while (false)

namespace brisca::test {

// Answers the modal dialogs that come up while it lives. The answer runs on
// the active modal dialog (again on each turn of the event loop while that
// dialog stays up) and says whether the dialog was one it answers.
//
// A dialog left up longer than the deadline (one the answer does not take, or
// one it took but did not close) fails the test and is rejected, so the exec()
// that shows it returns. A lifetime in which no dialog was answered fails the
// test as well: the dialog the test waited for never came.
class ModalAnswer : public QObject {
 public:
  struct Answer {
    std::string expected;  // names the dialog waited for, in failures
    std::function<bool(QWidget& modal, int round)> run;
  };

  explicit ModalAnswer(Answer answer = RejectEvery(), int deadlineMs = kWaitMs)
      : m_answer(std::move(answer)), m_deadlineMs(deadlineMs) {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, this, &ModalAnswer::Tick);
    m_timer.start();
  }
  ~ModalAnswer() override {
    if (rounds == 0 && !m_failed) ADD_FAILURE() << "no " << m_answer.expected << " came up";
  }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  // Rejects (or closes) every modal dialog.
  static Answer RejectEvery() {
    return {"modal dialog", [](QWidget& modal, int) {
              if (auto* dialog = qobject_cast<QDialog*>(&modal)) {
                dialog->reject();
              } else {
                modal.close();
              }
              return true;
            }};
  }
  // Runs `act` on every modal dialog with the number of dialogs answered before.
  static Answer Every(std::function<void(QWidget& modal, int round)> act) {
    return {"modal dialog", [act = std::move(act)](QWidget& modal, int round) {
              act(modal, round);
              return true;
            }};
  }
  // Runs `act` once on each showing of a `Dialog`, as soon as it is up and
  // active (so it has the keyboard); other dialogs are left alone.
  template <typename Dialog>
  static Answer On(std::function<void(Dialog&)> act) {
    auto answered = std::make_shared<QPointer<Dialog>>();
    return {Dialog::staticMetaObject.className(),
            [act = std::move(act), answered](QWidget& modal, int) {
              auto* dialog = qobject_cast<Dialog*>(&modal);
              if (dialog == nullptr || !dialog->isActiveWindow() || *answered == dialog) {
                return false;
              }
              *answered = dialog;
              QObject::connect(dialog, &QDialog::finished, dialog,
                               [answered] { *answered = nullptr; });
              act(*dialog);
              return true;
            }};
  }

  // The first dialog answered.
  std::string title;
  std::string className;
  // The latest dialog answered: a message box's buttons and default button, a
  // file dialog's name field.
  std::vector<std::string> buttons;
  std::string defaultButton;
  std::string fileName;
  int rounds = 0;

 private:
  void Tick();
  void Record(QWidget& modal);

  Answer m_answer;
  int m_deadlineMs;
  QTimer m_timer;
  QPointer<QWidget> m_current;
  QElapsedTimer m_since;
  bool m_inTick = false;
  bool m_failed = false;
};

}  // namespace brisca::test
