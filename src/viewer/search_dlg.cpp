/*
 * Builds the search dialog, a word field over two radio buttons choosing this book or all
 * registered books, and checks its input on accept. The typed text goes through
 * core::WordsFromUtf8. A refused character is named in a warning and selected in the field, and
 * the dialog stays open. Text with no words gets a warning and the dialog also stays. Only input
 * that passes both checks sets the words and the choice, which are read after exec returns.
 */
#include "viewer/search_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/search.h"
#include "platform/message_port.h"

namespace brisca {
namespace {

const std::string kCaption = "検索";

}  // namespace

CSearchDlg::CSearchDlg(bool bookOnScreen, bool allBooks, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("searchDialog"));
  setWindowTitle(QString::fromUtf8(kCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("検索する語(&W)："), this));
  m_field = new QLineEdit(this);
  m_field->setObjectName(QStringLiteral("searchWords"));
  m_field->setMinimumWidth(320);
  layout->addWidget(m_field);
  m_thisBook = new QRadioButton(QStringLiteral("このブック(&T)"), this);
  m_thisBook->setObjectName(QStringLiteral("searchThisBook"));
  m_all = new QRadioButton(QStringLiteral("登録されているすべてのブック(&A)"), this);
  m_all->setObjectName(QStringLiteral("searchAllBooks"));
  layout->addWidget(m_thisBook);
  layout->addWidget(m_all);
  m_thisBook->setEnabled(bookOnScreen);
  (allBooks || !bookOnScreen ? m_all : m_thisBook)->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("検索"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CSearchDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSearchDlg::reject);
  m_field->setFocus(Qt::OtherFocusReason);
}

void CSearchDlg::accept() {
  const QString text = m_field->text();
  const std::string utf8 = text.toStdString();
  core::TypedWords typed = core::WordsFromUtf8(utf8);
  if (!typed.ok) {
    // The character is named and selected, as the page editor does, so it
    // can be replaced at once.
    std::size_t end = typed.firstBad + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    // The loop above skipped UTF-8 continuation bytes (10xxxxxx), so a three-byte character at
    // byte 4 gives end 7 and a three-byte substring.
    const std::string character = utf8.substr(typed.firstBad, end - typed.firstBad);
    // Qt selections count UTF-16 units, not bytes: two three-byte kana before the bad character
    // are 6 bytes but index 2.
    const int index = static_cast<int>(
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(typed.firstBad)).size());
    platform::ShowMessage("「" + character +
                              "」はShift-JISで表せない文字のため、検索できません。\n"
                              "別の文字に置き換えてください。",
                          kCaption, platform::MsgIcon::Warning);
    m_field->setFocus(Qt::OtherFocusReason);
    // The length is also in UTF-16 units, so a character outside the BMP selects 2.
    m_field->setSelection(index, static_cast<int>(QString::fromStdString(character).size()));
    return;
  }
  if (typed.words.empty()) {
    platform::ShowMessage("検索する語を入力してください。", kCaption, platform::MsgIcon::Warning);
    m_field->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Set only after both checks pass.
  m_words = std::move(typed.words);
  m_allBooks = m_all->isChecked();
  QDialog::accept();
}

}  // namespace brisca
