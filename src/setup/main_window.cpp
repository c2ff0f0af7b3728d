/*
 * Draws the installer's backdrop and opens the install wizard once the window has first been
 * shown. The first showEvent queues RunWizard rather than calling it, so the wizard is built from
 * the event loop after the show has finished. The wizard deletes itself when closed, and its
 * finished signal closes this window as well.
 */
#include "setup/main_window.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "setup/install_wizard.h"

namespace brisca::setup {

namespace {
const QColor kNavy(0, 0, 128);
}

// The attribute is set because paintEvent fills the whole rectangle with navy, so Qt does not need
// to clear the background first.
SetupMainWindow::SetupMainWindow(SetupContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
  setWindowTitle(QString::fromUtf8(kWindowTitle.data(), qsizetype(kWindowTitle.size())));
  setWindowIcon(QIcon(QStringLiteral(":/setup/setup-icon.png")));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SetupMainWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kNavy);
  // The banner's black stays navy: its pixels are ORed onto the background.
  painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
  painter.drawPixmap(0, 0, QPixmap(QStringLiteral(":/setup/setup-banner.png")));
}

void SetupMainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_wizardStarted) return;
  m_wizardStarted = true;
  // Queued, so RunWizard runs only after this show event has returned.
  QMetaObject::invokeMethod(this, &SetupMainWindow::RunWizard, Qt::QueuedConnection);
}

void SetupMainWindow::RunWizard() {
  m_wizard = new InstallWizard(m_ctx, this);
  m_wizard->setAttribute(Qt::WA_DeleteOnClose);
  connect(m_wizard, &QDialog::finished, this, &QWidget::close);
  m_wizard->open();
}

}  // namespace brisca::setup
