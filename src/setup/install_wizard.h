#pragma once

// The four-page install wizard: licence agreement, install folder, shortcuts,
// copying. The pages work on the one SetupContext the program holds.

#include <QWizard>
#include <QWizardPage>

#include "setup/setup_file.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

namespace brisca::setup {

// Moves `window` so that it is centred on its screen, without resizing it.
void CenterOnScreen(QWidget* window);

// The product's licence agreement, shipped inside the program.
QString LicenceText();

class LicencePage : public QWizardPage {
  Q_OBJECT
 public:
  LicencePage(SetupContext& ctx, QWidget* parent = nullptr);
  void initializePage() override;

 private:
  SetupContext& m_ctx;
  QPlainTextEdit* m_text;
};

class FolderPage : public QWizardPage {
  Q_OBJECT
 public:
  FolderPage(SetupContext& ctx, QWidget* parent = nullptr);
  void initializePage() override;
  bool validatePage() override;
  // Each time the page becomes current, also coming back to it.
  void ShowInstallFolder();

 private:
  void Browse();

  SetupContext& m_ctx;
  QLabel* m_prompt;
  QLineEdit* m_folder;
};

class ShortcutPage : public QWizardPage {
  Q_OBJECT
 public:
  ShortcutPage(SetupContext& ctx, QWidget* parent = nullptr);
  bool validatePage() override;

 private:
  SetupContext& m_ctx;
  QCheckBox* m_startMenu;
  QCheckBox* m_desktop;
};

// Steps the copy sequence one queued event at a time, so the wizard repaints
// and Cancel works between steps.
class CopyPage : public QWizardPage {
  Q_OBJECT
 public:
  CopyPage(SetupContext& ctx, QWidget* parent = nullptr);
  void initializePage() override;
  bool isComplete() const override;
  // True once every step has run and every file was copied.
  bool Succeeded() const;

 private:
  void RunNextStep();

  SetupContext& m_ctx;
  QLabel* m_status;
  QProgressBar* m_progress;
  int m_step = 0;
  int m_failedFiles = 0;
  bool m_started = false;
  bool m_done = false;
};

class InstallWizard : public QWizard {
  Q_OBJECT
 public:
  enum PageId { kLicencePage, kFolderPage, kShortcutPage, kCopyPage };

  InstallWizard(SetupContext& ctx, QWidget* parent = nullptr);
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  SetupContext& m_ctx;
  bool m_centred = false;
};

}  // namespace brisca::setup
