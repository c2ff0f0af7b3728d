#pragma once

#include <QDialog>

class QLabel;

namespace brisca {

// The version box of the Help menu.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  QLabel* softwareNameLabel() const { return m_name; }

 private:
  QLabel* m_name;
};

}  // namespace brisca
