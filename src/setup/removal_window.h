#pragma once

#include <QDialog>

#include "setup/setup_file.h"

class QLabel;
class QPushButton;

namespace brisca::setup {

// The small window of the removal run: it removes the installation shortly
// after it opens, answering every question through the message port, then
// shows the outcome and lets the user close it.
class RemovalWindow : public QDialog {
  Q_OBJECT
 public:
  explicit RemovalWindow(const SetupContext& ctx, QWidget* parent = nullptr);
  bool succeeded() const { return m_success; }

 public slots:
  // Esc and the window's close button end nothing until the removal is over.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Remove();

  const SetupContext& m_ctx;
  QLabel* m_status;
  QPushButton* m_close;
  bool m_started = false;
  bool m_finished = false;
  bool m_success = false;
};

}  // namespace brisca::setup
