#pragma once

// Asks for the number of a page to link to. The page number stays
// kNoPageNumber unless OK is pressed with a number in the field, so Cancel,
// Esc and the close box leave it untouched.

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QPushButton;

namespace brisca {

class CPageLinkDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr std::int64_t kNoPageNumber = -1;

  explicit CPageLinkDlg(QWidget* parent = nullptr);
  ~CPageLinkDlg() override;

  // The number typed, as the C library's atoi reads it ("007" is 7);
  // kNoPageNumber until OK succeeds.
  std::int64_t PageNumber() const { return m_pageNumber; }

 public slots:
  // Ignored while the field is empty; otherwise takes the number and closes.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::int64_t m_pageNumber = kNoPageNumber;
  QLineEdit* m_pageEdit = nullptr;
  QPushButton* m_okButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
};

}  // namespace brisca
