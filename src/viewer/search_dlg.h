#pragma once

// The search dialog: the words as typed and where to look, this book or all
// registered books. Accepting it converts the words to CP932; a character
// CP932 cannot hold is refused with a message and selected in the field, and
// the dialog stays up.

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QRadioButton;

namespace brisca {

class CSearchDlg : public QDialog {
  Q_OBJECT

 public:
  // `bookOnScreen`: a book's page is on screen, so "this book" can be chosen;
  // `allBooks` is the choice the dialog starts with.
  CSearchDlg(bool bookOnScreen, bool allBooks, QWidget* parent = nullptr);

  // After acceptance: the words (CP932) and the choice.
  const std::vector<std::string>& Words() const { return m_words; }
  bool AllBooks() const { return m_allBooks; }

  QLineEdit* wordsField() const { return m_field; }
  QRadioButton* thisBookButton() const { return m_thisBook; }
  QRadioButton* allBooksButton() const { return m_all; }

  void accept() override;

 private:
  QLineEdit* m_field;
  QRadioButton* m_thisBook;
  QRadioButton* m_all;
  std::vector<std::string> m_words;
  bool m_allBooks = false;
};

}  // namespace brisca
