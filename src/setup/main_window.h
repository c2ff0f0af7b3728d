#pragma once

#include <QPointer>
#include <QWidget>

#include "setup/install_wizard.h"
#include "setup/setup_file.h"

namespace brisca::setup {

// The installer's full-screen navy window with the banner at its top-left.
// Once shown it opens the wizard over itself, and closes when the wizard ends.
class SetupMainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SetupMainWindow(SetupContext& ctx, QWidget* parent = nullptr);
  InstallWizard* wizard() const { return m_wizard; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void RunWizard();

  SetupContext& m_ctx;
  QPointer<InstallWizard> m_wizard;
  bool m_wizardStarted = false;
};

}  // namespace brisca::setup
