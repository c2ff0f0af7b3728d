#pragma once

#include <QContextMenuEvent>
#include <QSplitter>

namespace brisca {

// The main window's two-pane splitter. Context-menu requests that bubble up
// from the panes stop here and never reach the frame.
class CFrameSplitterWnd : public QSplitter {
  Q_OBJECT

 public:
  using QSplitter::QSplitter;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }
};

}  // namespace brisca
