#include "setup/install_wizard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/known_folders.h"
#include "platform/message_port.h"
#include "setup/folders.h"
#include "setup/install.h"

namespace brisca::setup {
namespace {

constexpr int kStartDelayMs = 300;
constexpr int kFolderMaxLength = 259;

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Every page is a group box over a remark line, as the installer's dialogs are.
QVBoxLayout* AddFrame(QWizardPage* page, const char* groupTitle, QWidget* remark) {
  auto* outer = new QVBoxLayout(page);
  auto* group = new QGroupBox(QString::fromUtf8(groupTitle), page);
  auto* inner = new QVBoxLayout(group);
  outer->addWidget(group, 1);
  if (remark != nullptr) outer->addWidget(remark);
  page->setMinimumSize(460, 250);
  return inner;
}

QLabel* Remark(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

QLabel* Remark(const char* text, QWidget* parent) {
  return Remark(QString::fromUtf8(text), parent);
}

// Where the user finds the removal: the launcher the copy sequence puts into
// the programs menu, as there is no control panel here.
QString RemovalRemark(const SetupContext& ctx) {
  return QStringLiteral("アンインストールはアプリケーションメニューの「") + FromUtf8(ctx.title) +
         QStringLiteral("のアンインストール」から行うことができます。");
}

void StartPageTitle(QWizard* wizard, const SetupContext& ctx) {
  if (wizard == nullptr) return;
  wizard->setWindowTitle(FromUtf8(ctx.title) + QStringLiteral("のインストール"));
  CenterOnScreen(wizard);
}

}  // namespace

void CenterOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

QString LicenceText() {
  QFile file(QStringLiteral(":/licence/licence-ja.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

LicencePage::LicencePage(SetupContext& ctx, QWidget* parent) : QWizardPage(parent), m_ctx(ctx) {
  auto* layout = AddFrame(
      this, "同意書", Remark("説明：上記に同意される方は次へを押して先に進んでください。", this));
  m_text = new QPlainTextEdit(this);
  m_text->setObjectName(QStringLiteral("licenceText"));
  m_text->setReadOnly(true);
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The agreement can be scrolled but never shows a selection.
  m_text->setTextInteractionFlags(Qt::NoTextInteraction);
  m_text->setPlainText(LicenceText());
  layout->addWidget(m_text);
}

void LicencePage::initializePage() {
  StartPageTitle(wizard(), m_ctx);
  m_text->moveCursor(QTextCursor::Start);
}

FolderPage::FolderPage(SetupContext& ctx, QWidget* parent) : QWizardPage(parent), m_ctx(ctx) {
  auto* layout = AddFrame(
      this, "インストールフォルダの選択",
      Remark("注意：古いバージョンをお使いの方はインストール先のフォルダを指定してください。",
             this));
  m_prompt = new QLabel(this);
  m_prompt->setObjectName(QStringLiteral("installPrompt"));
  m_prompt->setText(FromUtf8(ctx.title) + QStringLiteral("のインストール先を指定してください"));
  layout->addWidget(m_prompt);
  layout->addStretch();

  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("フォルダ(&F)："), this);
  m_folder = new QLineEdit(this);
  m_folder->setObjectName(QStringLiteral("folderEdit"));
  m_folder->setMaxLength(kFolderMaxLength);
  label->setBuddy(m_folder);
  auto* browse = new QPushButton(QStringLiteral("参照(&B)..."), this);
  browse->setObjectName(QStringLiteral("browseButton"));
  browse->setAutoDefault(false);
  row->addWidget(label);
  row->addWidget(m_folder, 1);
  row->addWidget(browse);
  layout->addLayout(row);
  layout->addStretch();
  connect(browse, &QPushButton::clicked, this, &FolderPage::Browse);
}

void FolderPage::initializePage() {
  StartPageTitle(wizard(), m_ctx);
  ShowInstallFolder();
}

void FolderPage::ShowInstallFolder() { m_folder->setText(FromUtf8(m_ctx.installFolder)); }

void FolderPage::Browse() {
  platform::FolderDialogRequest request;
  request.caption = "参照";
  request.initialDir = platform::DriveRootFolder();
  // The proposed ~/.local/opt lies in a hidden folder.
  request.showHidden = true;
  const auto chosen = platform::Ui().ChooseFolder(request);
  if (!chosen) return;
  std::string folder = chosen->string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  m_folder->setText(FromUtf8(folder));
}

bool FolderPage::validatePage() {
  return CheckInstallFolder(m_ctx, m_folder->text().toStdString());
}

ShortcutPage::ShortcutPage(SetupContext& ctx, QWidget* parent) : QWizardPage(parent), m_ctx(ctx) {
  auto* layout = AddFrame(
      this, "ショートカットの作成",
      Remark("説明：スタートメニューとデスクトップにショートカットを作成することができます。",
             this));
  m_startMenu = new QCheckBox(QStringLiteral("スタートメニューに登録する"), this);
  m_startMenu->setObjectName(QStringLiteral("startMenuCheck"));
  m_startMenu->setChecked(true);
  m_desktop = new QCheckBox(QStringLiteral("デスクトップにショートカットを作成する"), this);
  m_desktop->setObjectName(QStringLiteral("desktopCheck"));
  m_desktop->setEnabled(ctx.newShell);
  layout->addStretch();
  layout->addWidget(m_startMenu);
  layout->addStretch();
  layout->addWidget(m_desktop);
  layout->addStretch();
  // Copying starts on the next page and cannot be undone, so there is no way
  // back from it.
  setCommitPage(true);
}

bool ShortcutPage::validatePage() {
  m_ctx.programsChoice = true;
  m_ctx.startupChoice = m_startMenu->isChecked();
  m_ctx.desktopChoice = m_desktop->isEnabled() && m_desktop->isChecked();
  return true;
}

CopyPage::CopyPage(SetupContext& ctx, QWidget* parent) : QWizardPage(parent), m_ctx(ctx) {
  auto* remark = new QWidget(this);
  auto* remarkRow = new QHBoxLayout(remark);
  remarkRow->setContentsMargins(0, 0, 0, 0);
  remarkRow->addWidget(new QLabel(QStringLiteral("説明："), remark), 0, Qt::AlignTop);
  remarkRow->addWidget(Remark(RemovalRemark(ctx), remark), 1);
  auto* layout = AddFrame(this, "ファイルのコピー", remark);
  m_status = new QLabel(QStringLiteral("ファイルをコピーしています..."), this);
  m_status->setObjectName(QStringLiteral("copyStatus"));
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("copyProgress"));
  m_progress->setTextVisible(false);
  m_progress->setValue(0);
  layout->addStretch();
  layout->addWidget(m_status);
  layout->addWidget(m_progress);
  layout->addStretch();
  setFinalPage(true);
}

void CopyPage::initializePage() {
  if (m_started) return;
  m_started = true;
  QTimer::singleShot(kStartDelayMs, this, &CopyPage::RunNextStep);
}

bool CopyPage::isComplete() const { return m_done; }

bool CopyPage::Succeeded() const { return m_done && m_failedFiles == 0; }

void CopyPage::RunNextStep() {
  // Cancel closes the wizard at once; the steps not yet run are dropped.
  if (wizard() == nullptr || !wizard()->isVisible() || m_done) return;
  const int last = CopyStepCount(m_ctx) - 1;
  if (m_step == 0) m_progress->setRange(0, last);
  m_failedFiles += RunCopyStep(m_ctx, m_step);
  m_progress->setValue(std::min(m_progress->value() + 1, last));
  if (m_step < last) {
    ++m_step;
    QMetaObject::invokeMethod(this, &CopyPage::RunNextStep, Qt::QueuedConnection);
    return;
  }
  m_progress->hide();
  if (m_failedFiles == 0) {
    m_status->setText(QStringLiteral("インストールが完了しました。「完了」を押すと起動します。"));
  } else {
    m_status->setText(QStringLiteral("インストールを完了できませんでした。%1 個のファイルをコピーで"
                                     "きなかったため、プログラムが正しく動作しない可能性があります"
                                     "。「完了」を押すと終了します。")
                          .arg(m_failedFiles));
  }
  m_done = true;
  emit completeChanged();
}

InstallWizard::InstallWizard(SetupContext& ctx, QWidget* parent) : QWizard(parent), m_ctx(ctx) {
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnLastPage, false);
  setButtonText(QWizard::BackButton, QStringLiteral("< 戻る(&B)"));
  setButtonText(QWizard::NextButton, QStringLiteral("次へ(&N) >"));
  setButtonText(QWizard::CommitButton, QStringLiteral("次へ(&N) >"));
  setButtonText(QWizard::FinishButton, QStringLiteral("完了"));
  setButtonText(QWizard::CancelButton, QStringLiteral("キャンセル"));
  setPage(kLicencePage, new LicencePage(ctx, this));
  auto* folderPage = new FolderPage(ctx, this);
  setPage(kFolderPage, folderPage);
  setPage(kShortcutPage, new ShortcutPage(ctx, this));
  setPage(kCopyPage, new CopyPage(ctx, this));
  setWindowTitle(FromUtf8(ctx.title) + QStringLiteral("のインストール"));
  // QWizard initialises a page only on the way forward; the folder field
  // shows the chosen folder on the way back as well.
  connect(this, &QWizard::currentIdChanged, folderPage, [folderPage](int id) {
    if (id == kFolderPage) folderPage->ShowInstallFolder();
  });
}

void InstallWizard::showEvent(QShowEvent* event) {
  QWizard::showEvent(event);
  // The first page is set up before the wizard has its size, so centring it
  // there leaves the window off to the bottom right. Here the size is final
  // and the window not yet on screen: it appears centred, without a jump.
  if (m_centred) return;
  m_centred = true;
  CenterOnScreen(this);
}

void InstallWizard::done(int result) {
  // Finish is only enabled once the copy sequence has run to its end; after a
  // failed copy it only closes, as the program may be missing or incomplete.
  const auto* copyPage = qobject_cast<CopyPage*>(page(kCopyPage));
  if (result == QDialog::Accepted && copyPage != nullptr && copyPage->Succeeded()) {
    FinishInstall(m_ctx);
  }
  QWizard::done(result);
}

}  // namespace brisca::setup
