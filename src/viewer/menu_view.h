#pragma once

// The navigation bar across the top of the main window: the page-number field
// and six buttons named after the keypad keys that work them. Setting the
// page-number field is the one road by which a page is displayed: its change
// handler hands the text to the document, which renders the page, shows it
// and records the visit. The bar itself only draws and forwards input.

#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brisca {

class CTavoloDoc;

class CMenuView : public QWidget {
  Q_OBJECT

 public:
  explicit CMenuView(CTavoloDoc& doc, QWidget* parent = nullptr);

  // Once at start: hands the bar to the document and empties the history.
  void OnInitialUpdate();

  // Puts `pageId` (CP932) into the page-number field and runs the change
  // handler, also when the text does not change.
  void SetPageNumber(const std::string& pageId);
  // The field's text as CP932.
  std::string PageNumber() const;
  // Empties the page-number field without showing a page: a generated page
  // is on screen.
  void ClearPageNumber();

  void OnChangePageNumber();
  void AppendDigit(int virtualKey);
  void UpdateControls();

  void OnContents();
  void OnNextPage();
  void OnPrevPage();
  void OnBack();
  void OnForward();
  void OnTextSize();

  // Moves the keyboard focus to the contents button, or to the bar itself
  // while that button is disabled.
  void FocusContentsButton();

  QLabel* pageNumberLabel() const { return m_label; }
  QLineEdit* pageNumberField() const { return m_field; }
  QPushButton* contentsButton() const { return m_contents; }
  QPushButton* prevPageButton() const { return m_prevPage; }
  QPushButton* nextPageButton() const { return m_nextPage; }
  QPushButton* backButton() const { return m_back; }
  QPushButton* forwardButton() const { return m_forward; }
  QPushButton* textSizeButton() const { return m_textSize; }
  // Says "しおり" while the page on screen carries a bookmark; empty otherwise.
  QLabel* bookmarkIndicator() const { return m_bookmark; }

 Q_SIGNALS:
  // Emitted on every set of the page-number field.
  void pageNumberChanged();
  // The label and the buttons were recomputed; the frame greys its menus.
  void controlsUpdated();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Step(bool up, QPushButton* button);
  void StepHistory(bool back, QPushButton* button);

  CTavoloDoc& m_doc;
  QLabel* m_label;
  QLineEdit* m_field;
  QPushButton* m_contents;
  QPushButton* m_prevPage;
  QPushButton* m_nextPage;
  QPushButton* m_back;
  QPushButton* m_forward;
  QPushButton* m_textSize;
  QLabel* m_bookmark;
};

}  // namespace brisca
