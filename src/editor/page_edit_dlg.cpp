#include "editor/page_edit_dlg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <optional>

#include "core/book.h"
#include "core/page_text.h"
#include "core/settings.h"
#include "editor/dialog_units.h"
#include "editor/page_link_dlg.h"
#include "platform/cp932.h"
#include "platform/message_port.h"

namespace brisca {
namespace {

// history/page is read into a buffer of this size: at most 10 characters.
constexpr std::size_t kPageIdBuffer = core::kMaxPageIdBytes + 1;

const char kCaption[] = "ページの編集";

QString FromCp932(std::string_view cp932) {
  return QString::fromStdString(platform::Cp932ToUtf8(cp932).text);
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

// The UTF-8 character that starts at `offset`.
std::string CharacterAt(std::string_view utf8, std::size_t offset) {
  if (offset >= utf8.size()) return {};
  std::size_t end = offset + 1;
  while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
  return std::string(utf8.substr(offset, end - offset));
}

// Where a character that the book cannot hold stands in a field's text.
struct BadCharacter {
  int index = 0;
  int length = 0;
};

// The field's text as CP932, or nullopt after telling the user which
// character the book cannot hold; `bad` then says where it stands in `text`.
std::optional<std::string> ToCp932(const QString& text, BadCharacter& bad) {
  const std::string utf8 = text.toStdString();
  platform::Conversion conversion = platform::Utf8ToCp932(utf8);
  if (conversion.ok) return std::move(conversion.text);
  const std::string character = CharacterAt(utf8, conversion.firstBad);
  bad.index = static_cast<int>(
      QString::fromUtf8(utf8.data(), static_cast<qsizetype>(conversion.firstBad)).size());
  bad.length = static_cast<int>(QString::fromStdString(character).size());
  platform::ShowMessage("「" + character +
                            "」は本に書き込めない文字です。\n"
                            "別の文字に置き換えてから、もう一度更新してください。",
                        kCaption, platform::MsgIcon::Warning);
  return std::nullopt;
}

std::string Utf8Path(const std::filesystem::path& path) {
  return std::string(reinterpret_cast<const char*>(path.u8string().c_str()));
}

// The save puts a new book in place by renaming, which only the folder's
// permission stops; so a book the user may not write, or whose mode marks
// it read-only for everyone (which root would otherwise pass), is refused
// here before anything is written. A book that cannot be looked at is left
// to the save, which names its own fault.
bool BookAcceptsWrites(const std::filesystem::path& book) {
  struct stat info {};
  if (::stat(book.c_str(), &info) != 0) return true;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::access(book.c_str(), W_OK) == 0;
}

}  // namespace

CPageEditDlg::CPageEditDlg(QWidget* parent) : QDialog(parent) {
  editor::UseDialogFont(*this);
  setWindowTitle(QString::fromUtf8(kCaption));
  setObjectName(QStringLiteral("pageEditDlg"));

  // The markup buttons are reached with their mnemonics and the mouse, not
  // with Tab, so Tab walks title, body, Cancel and Update only.
  const QSize markupSize = editor::DialogUnitsToPixels(*this, 42, 22);
  auto makeMarkupButton = [&](const QString& text, const QString& name) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setAutoDefault(false);
    button->setMinimumSize(markupSize);
    return button;
  };
  m_boldButton = makeMarkupButton(QStringLiteral("太字(&B)"), QStringLiteral("boldButton"));
  m_blueButton = makeMarkupButton(QStringLiteral("青字(&L)"), QStringLiteral("blueButton"));
  m_redButton = makeMarkupButton(QStringLiteral("赤字(&R)"), QStringLiteral("redButton"));
  m_pageLinkButton =
      makeMarkupButton(QStringLiteral("他ページ(&P)"), QStringLiteral("pageLinkButton"));
  connect(m_boldButton, &QPushButton::clicked, this, &CPageEditDlg::OnBold);
  connect(m_blueButton, &QPushButton::clicked, this, &CPageEditDlg::OnBlue);
  connect(m_redButton, &QPushButton::clicked, this, &CPageEditDlg::OnRed);
  connect(m_pageLinkButton, &QPushButton::clicked, this, &CPageEditDlg::OnPageLink);

  auto* titleLabel = new QLabel(QStringLiteral("タイトル(&T)："), this);
  m_titleEdit = new QLineEdit(this);
  m_titleEdit->setObjectName(QStringLiteral("titleEdit"));
  titleLabel->setBuddy(m_titleEdit);

  auto* bodyGroup = new QGroupBox(QStringLiteral("本文(&B)"), this);
  m_bodyEdit = new QPlainTextEdit(bodyGroup);
  m_bodyEdit->setObjectName(QStringLiteral("bodyEdit"));
  m_bodyEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_bodyEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab leaves the body as it leaves every other field; Return stays in it as
  // a line break.
  m_bodyEdit->setTabChangesFocus(true);
  // The selection stays as visible while a markup button is being pressed as
  // it is while the body has the focus.
  QPalette bodyPalette = m_bodyEdit->palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    bodyPalette.setBrush(QPalette::Inactive, role, bodyPalette.brush(QPalette::Active, role));
  }
  m_bodyEdit->setPalette(bodyPalette);
  m_bodyEdit->setMinimumSize(editor::DialogUnitsToPixels(*this, 120, 60));
  auto* bodyLayout = new QVBoxLayout(bodyGroup);
  bodyLayout->addWidget(m_bodyEdit);

  m_cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
  m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
  m_updateButton = new QPushButton(QStringLiteral("更新(&E)"), this);
  m_updateButton->setObjectName(QStringLiteral("updateButton"));
  m_updateButton->setDefault(true);
  const QSize buttonSize = editor::DialogUnitsToPixels(*this, 50, 14);
  for (QPushButton* button : {m_cancelButton, m_updateButton}) button->setMinimumSize(buttonSize);
  connect(m_cancelButton, &QPushButton::clicked, this, &CPageEditDlg::reject);
  connect(m_updateButton, &QPushButton::clicked, this, &CPageEditDlg::OnUpdate);

  m_transferEdit = new QPlainTextEdit(this);
  m_transferEdit->setObjectName(QStringLiteral("transferEdit"));
  m_transferEdit->setFocusPolicy(Qt::NoFocus);
  m_transferEdit->hide();

  auto* markupRow = new QHBoxLayout;
  markupRow->setSpacing(0);
  markupRow->addWidget(m_boldButton);
  markupRow->addWidget(m_blueButton);
  markupRow->addWidget(m_redButton);
  markupRow->addSpacing(editor::DialogUnitsToPixels(*this, 4, 0).width());
  markupRow->addWidget(m_pageLinkButton);
  markupRow->addStretch(1);

  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(titleLabel);
  titleRow->addWidget(m_titleEdit, 1);

  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(m_cancelButton);
  buttonRow->addWidget(m_updateButton);
  buttonRow->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(markupRow);
  layout->addLayout(titleRow);
  layout->addWidget(bodyGroup, 1);
  layout->addLayout(buttonRow);

  setTabOrder(m_titleEdit, m_bodyEdit);
  setTabOrder(m_bodyEdit, m_cancelButton);
  setTabOrder(m_cancelButton, m_updateButton);
  resize(editor::DialogUnitsToPixels(*this, 319, 291).expandedTo(sizeHint()));
}

CPageEditDlg::~CPageEditDlg() = default;

void CPageEditDlg::SetBookPath(const std::filesystem::path& book) { m_strBookPath = book; }

void CPageEditDlg::showEvent(QShowEvent* event) {
  if (!m_started) {
    m_started = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CPageEditDlg::OnInitDialog() {
  m_strPageId = core::ReadIniString(core::SettingsPath(), core::kSectionHistory, core::kKeyPage, {},
                                    kPageIdBuffer);
  const core::PageFields fields =
      core::SplitPageText(core::ReadPageText(m_strPageId, m_strBookPath));
  m_titleEdit->setText(FromCp932(fields.title));
  m_titleEdit->setCursorPosition(0);
  // The field separates lines with LF; CR LF would leave a CR in every line.
  m_bodyEdit->setPlainText(FromCp932(Replace(fields.body, "\r\n", "\n")));
  m_titleEdit->setFocus(Qt::OtherFocusReason);
}

void CPageEditDlg::OnUpdate() {
  // The title is the rest of the heading line; line breaks pasted into the
  // field would cut the heading and push its tail into the body.
  QString titleText = m_titleEdit->text();
  titleText.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  titleText.replace(QLatin1Char('\r'), QLatin1Char(' '));
  titleText.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (titleText != m_titleEdit->text()) m_titleEdit->setText(titleText);

  BadCharacter bad;
  const std::optional<std::string> title = ToCp932(titleText, bad);
  if (!title) {
    m_titleEdit->setFocus(Qt::OtherFocusReason);
    m_titleEdit->setSelection(bad.index, bad.length);
    return;
  }
  const std::optional<std::string> body = ToCp932(m_bodyEdit->toPlainText(), bad);
  if (!body) {
    QTextCursor cursor = m_bodyEdit->textCursor();
    cursor.setPosition(bad.index);
    cursor.setPosition(bad.index + bad.length, QTextCursor::KeepAnchor);
    m_bodyEdit->setTextCursor(cursor);
    m_bodyEdit->setFocus(Qt::OtherFocusReason);
    return;
  }
  // LF is never the second byte of a double-byte character, so the line
  // breaks can be widened byte by byte.
  const std::string pageText =
      core::BuildPageText(m_strPageId, *title, Replace(*body, "\n", "\r\n"));
  if (!BookAcceptsWrites(m_strBookPath)) {
    platform::ShowMessage("ブック『" + Utf8Path(m_strBookPath) +
                              "』は書き込みが禁止されているため、ページを保存できません。\n"
                              "入力した内容はそのまま残っています。",
                          kCaption, platform::MsgIcon::Warning);
    return;
  }
  const core::ReplaceResult result = core::ReplacePage(m_strPageId, m_strBookPath, pageText);
  if (result != core::ReplaceResult::Saved) {
    // The edits exist only in this dialog: it stays open so that nothing typed
    // is lost, and the user may try again or cancel deliberately.
    platform::ShowMessage("ページを保存できませんでした。\n" + Utf8Path(m_strBookPath) +
                              "\n入力した内容はそのまま残っています。",
                          kCaption, platform::MsgIcon::Warning);
    return;
  }
  accept();
}

void CPageEditDlg::InsertIntoBody(const QString& text) {
  m_transferEdit->setPlainText(text);
  m_transferEdit->selectAll();
  m_transferEdit->ensureCursorVisible();
  m_transferEdit->copy();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard->text() == text) {
    m_bodyEdit->paste();
  } else {
    // A desktop without a usable clipboard must not cost the insertion.
    clipboard->setText(text);
    m_bodyEdit->insertPlainText(text);
  }
  m_bodyEdit->setFocus(Qt::OtherFocusReason);
  m_transferEdit->clear();
}

void CPageEditDlg::Emphasize(const QString& openTag, const QString& closeTag,
                             const QString& sample) {
  QString inserted = sample;
  const QTextCursor selection = m_bodyEdit->textCursor();
  if (selection.hasSelection()) {
    // The selection is read from the body itself, not cut out and pasted
    // back: on a desktop whose clipboard does not answer, a cut would lose it.
    // InsertIntoBody then puts the wrapped text in its place.
    inserted = openTag + selection.selection().toPlainText() + closeTag;
  }
  InsertIntoBody(inserted);
}

void CPageEditDlg::OnBold() {
  Emphasize(QStringLiteral("<b>"), QStringLiteral("</b>"),
            QStringLiteral("<b>太字にしたい文字</b>"));
}

void CPageEditDlg::OnBlue() {
  Emphasize(QStringLiteral("<font color=blue>"), QStringLiteral("</font>"),
            QStringLiteral("<font color=blue>青字</font>"));
}

void CPageEditDlg::OnRed() {
  Emphasize(QStringLiteral("<font color=red>"), QStringLiteral("</font>"),
            QStringLiteral("<font color=red>赤字</font>"));
}

void CPageEditDlg::OnPageLink() {
  CPageLinkDlg dlg(this);
  dlg.exec();
  // The number decides, not the way the dialog was closed.
  if (dlg.PageNumber() != CPageLinkDlg::kNoPageNumber) {
    InsertIntoBody(QLatin1Char('[') + QString::number(dlg.PageNumber()) + QLatin1Char(']'));
  }
}

}  // namespace brisca
