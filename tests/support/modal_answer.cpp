/*
 * Drives ModalAnswer from its 5 ms timer. Each Tick finds the active modal widget and times how
 * long the same widget stays up. It then either fails and dismisses that widget after the
 * deadline, or records what it shows and runs the answer, counting rounds.
 */
#include "support/modal_answer.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace brisca::test {

void ModalAnswer::Tick() {
  // An answer that spins an event loop of its own must not be run again
  // from inside it.
  if (m_inTick) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) {
    m_current = nullptr;
    return;
  }
  // A new modal widget restarts the clock, while the same one seen again keeps counting.
  if (modal != m_current) {
    m_current = modal;
    m_since.start();
  } else if (m_since.hasExpired(m_deadlineMs)) {
    m_failed = true;
    ADD_FAILURE() << "no " << m_answer.expected << " came up; " << modal->metaObject()->className()
                  << " \"" << modal->windowTitle().toStdString() << "\" stayed up instead";
    // Cleared so that the next tick treats whatever comes up next as new.
    m_current = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    return;
  }
  m_inTick = true;
  const std::string shownTitle = modal->windowTitle().toStdString();
  const std::string shownClass = modal->metaObject()->className();
  // Records before the answer runs, while the widget still shows its buttons and text.
  Record(*modal);
  if (m_answer.run(*modal, rounds)) {
    if (rounds == 0) {
      title = shownTitle;
      className = shownClass;
    }
    ++rounds;
  }
  m_inTick = false;
}

void ModalAnswer::Record(QWidget& modal) {
  if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
    buttons.clear();
    for (QAbstractButton* button : box->buttons()) buttons.push_back(button->text().toStdString());
    defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text().toStdString()
                                                    : std::string();
  }
  if (auto* edit = modal.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    fileName = edit->text().toStdString();
  }
}

}  // namespace brisca::test
