#pragma once

#include <QApplication>
#include <QCursor>

namespace brisca {

// Shows the wait cursor while it lives.
class CWaitCursor {
 public:
  CWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace brisca
