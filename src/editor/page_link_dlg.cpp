/*
 * Builds the page-number prompt and turns the typed digits into a page number. The constructor
 * lays out the field and buttons once. showEvent clears the field and the stored number each time
 * the dialog is shown, so a reused dialog never reports an earlier choice. accept parses the field
 * and closes only when a number comes out of it.
 */
#include "editor/page_link_dlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/book.h"
#include "core/page_text.h"
#include "editor/dialog_units.h"

namespace brisca {

CPageLinkDlg::CPageLinkDlg(QWidget* parent) : QDialog(parent) {
  editor::UseDialogFont(*this);
  setWindowTitle(QStringLiteral("他ページへのリンク"));
  setObjectName(QStringLiteral("pageLinkDlg"));

  auto* group = new QGroupBox(QStringLiteral("ページ設定"), this);
  auto* label = new QLabel(QStringLiteral("ページ番号(&P)："), group);
  m_pageEdit = new QLineEdit(group);
  m_pageEdit->setObjectName(QStringLiteral("pageNumberEdit"));
  m_pageEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A page identifier has at most this many bytes, and digits are one byte.
  m_pageEdit->setMaxLength(static_cast<int>(core::kMaxPageIdBytes));
  // Only ASCII digits get in, and the empty text is allowed, so the field never holds a sign or a
  // space for the parser to meet.
  m_pageEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pageEdit));
  m_pageEdit->setFixedWidth(editor::DialogUnitsToPixels(*this, 43, 14).width());
  label->setBuddy(m_pageEdit);

  auto* fieldRow = new QHBoxLayout(group);
  fieldRow->addStretch(1);
  fieldRow->addWidget(label);
  fieldRow->addWidget(m_pageEdit);
  fieldRow->addStretch(2);

  auto* hint = new QLabel(QStringLiteral("説明：リンクするページ番号を設定してください。"), this);

  m_cancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
  m_okButton = new QPushButton(QStringLiteral("OK"), this);
  m_okButton->setObjectName(QStringLiteral("okButton"));
  // As the default button, Enter pressed in the field runs accept through this button.
  m_okButton->setDefault(true);
  const QSize buttonSize = editor::DialogUnitsToPixels(*this, 50, 14);
  for (QPushButton* button : {m_cancelButton, m_okButton}) button->setMinimumSize(buttonSize);
  connect(m_okButton, &QPushButton::clicked, this, &CPageLinkDlg::accept);
  connect(m_cancelButton, &QPushButton::clicked, this, &CPageLinkDlg::reject);

  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(m_cancelButton);
  buttonRow->addWidget(m_okButton);
  buttonRow->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(hint);
  layout->addStretch(1);
  layout->addLayout(buttonRow);

  setTabOrder(m_pageEdit, m_cancelButton);
  setTabOrder(m_cancelButton, m_okButton);
  // Starts at the dialog-unit size and grows to sizeHint when the font needs more room.
  resize(editor::DialogUnitsToPixels(*this, 187, 81).expandedTo(sizeHint()));
}

CPageLinkDlg::~CPageLinkDlg() = default;

void CPageLinkDlg::showEvent(QShowEvent* event) {
  // The reset comes first, so a cancelled second showing reports kNoPageNumber rather than the
  // last number accepted.
  m_pageNumber = kNoPageNumber;
  m_pageEdit->clear();
  m_pageEdit->setFocus(Qt::OtherFocusReason);
  QDialog::showEvent(event);
}

void CPageLinkDlg::accept() {
  const std::optional<std::int64_t> number =
      core::ParsePageNumber(m_pageEdit->text().toStdString());
  // With no number the dialog stays open and m_pageNumber keeps kNoPageNumber.
  if (!number) return;
  m_pageNumber = *number;
  QDialog::accept();
}

}  // namespace brisca
