/*
 * Runs the uninstall in a modal dialog. On the first show the dialog centres itself and starts a
 * 300 ms single-shot timer. Remove then calls RunUninstall synchronously, writes the outcome into
 * the status label and only afterwards enables Close. Until m_finished is set, reject ignores Esc
 * and the title-bar close, so the dialog cannot be dismissed while the removal is running.
 */
#include "setup/removal_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "setup/install_wizard.h"
#include "setup/uninstall.h"

namespace brisca::setup {
namespace {
constexpr int kStartDelayMs = 300;

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
}  // namespace

RemovalWindow::RemovalWindow(const SetupContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
  setWindowTitle(FromUtf8(ctx.title) + QStringLiteral("の削除"));
  auto* outer = new QVBoxLayout(this);
  auto* group = new QGroupBox(this);
  auto* inner = new QVBoxLayout(group);
  m_status = new QLabel(QStringLiteral("削除しています..."), group);
  m_status->setObjectName(QStringLiteral("removalStatus"));
  m_status->setWordWrap(true);
  m_close = new QPushButton(QStringLiteral("閉じる(&C)"), group);
  m_close->setObjectName(QStringLiteral("closeButton"));
  m_close->setDefault(true);
  m_close->setEnabled(false);
  inner->addWidget(m_status);
  inner->addWidget(m_close, 0, Qt::AlignHCenter);
  outer->addWidget(group);
  setMinimumWidth(400);
  connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void RemovalWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_started) return;
  m_started = true;
  // Centring and the timer run only on the first show, which m_started guards.
  CenterOnScreen(this);
  QTimer::singleShot(kStartDelayMs, this, &RemovalWindow::Remove);
}

void RemovalWindow::reject() {
  if (m_finished) QDialog::reject();
}

void RemovalWindow::Remove() {
  // The window is raised so that the message boxes, which are parented to the active window,
  // appear over it. It is raised again at the end because those boxes may have taken activation.
  activateWindow();
  m_success = RunUninstall(m_ctx);
  m_status->setText(FromUtf8(RemovalOutcome(m_ctx, m_success)));
  // The outcome may name a long folder: the window grows to show it whole.
  adjustSize();
  m_finished = true;
  m_close->setEnabled(true);
  m_close->setFocus();
  activateWindow();
}

}  // namespace brisca::setup
