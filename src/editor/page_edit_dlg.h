#pragma once

// The page editor: a modal dialog that edits the title and body of the page on
// screen and writes it back into its book. The page id is the one the viewer
// last showed (history/page in the settings file); the book is set by the
// opener before the dialog runs:
//
//   CPageEditDlg dlg;
//   dlg.SetBookPath(book);
//   dlg.exec();
//
// The dialog reads the page when it is first shown and writes the book only
// when "更新(&E)" is pressed. A save that fails is reported and leaves the
// dialog open with the text as typed; Cancel, Esc and the close box write
// nothing.

#include <QDialog>
#include <QString>
#include <filesystem>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace brisca {

class CPageEditDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CPageEditDlg(QWidget* parent = nullptr);
  ~CPageEditDlg() override;

  void SetBookPath(const std::filesystem::path& book);
  // The page being edited (CP932 bytes); empty until the dialog has started.
  const std::string& PageId() const { return m_strPageId; }

  // Puts `text` into the body in place of its selection (at the caret when
  // nothing is selected), leaves the caret after it and the focus in the body.
  // The text goes by way of the system clipboard, which afterwards holds it.
  void InsertIntoBody(const QString& text);

 public slots:
  // Saves the page; closes the dialog only when the book now holds it.
  void OnUpdate();
  void OnBold();
  void OnBlue();
  void OnRed();
  // Asks for a page number and inserts the link marker "[" + number + "]".
  void OnPageLink();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Fills the fields from the book; runs once, before the dialog is first seen.
  void OnInitDialog();
  void Emphasize(const QString& openTag, const QString& closeTag, const QString& sample);

  std::filesystem::path m_strBookPath;
  std::string m_strPageId;
  bool m_started = false;

  QPushButton* m_boldButton = nullptr;
  QPushButton* m_blueButton = nullptr;
  QPushButton* m_redButton = nullptr;
  QPushButton* m_pageLinkButton = nullptr;
  QLineEdit* m_titleEdit = nullptr;
  QPlainTextEdit* m_bodyEdit = nullptr;
  QPushButton* m_cancelButton = nullptr;
  QPushButton* m_updateButton = nullptr;
  // Never shown: the text on its way between the clipboard and the body.
  QPlainTextEdit* m_transferEdit = nullptr;
};

}  // namespace brisca
