#pragma once

// The viewer's application object: claims the single-instance lock, installs
// the dialogs behind the message port, creates the document and the main
// window, and runs the event loop.

#include <QApplication>
#include <QSocketNotifier>
#include <QTranslator>
#include <memory>

#include "core/data_folder.h"
#include "qtport/qt_ui_port.h"
#include "viewer/instance_lock.h"
#include "viewer/settings_flush.h"

namespace brisca {

class CTavoloDoc;
class CMainFrame;

// Where no data folder can be written, says so, naming the user's own data
// folder: pages still show, but the reading history and the settings are not
// kept. Nothing while the data folder can be written.
void WarnWhenDataIsNotKept(const core::DataFolderChoice& data);

class CTavoloApp : public QApplication {
  Q_OBJECT

 public:
  CTavoloApp(int& argc, char** argv);
  ~CTavoloApp() override;

  // Creates the document and the main window and shows it titled with the
  // product title. False when another viewer already runs.
  bool InitInstance();
  // The program's exit status: 1 at once when another viewer runs, else the
  // event loop's.
  int Run();

  CMainFrame* mainFrame() const { return m_frame.get(); }

 private:
  // SIGTERM, SIGINT and SIGHUP end the event loop like the exit command does
  // without its question, so the application's end still writes the waiting
  // settings.
  void QuitOnSessionSignals();

  // Qt's own texts (file and print dialogs) in Japanese.
  QTranslator m_qtTranslator;
  std::unique_ptr<SettingsFlush> m_settingsFlush;
  std::unique_ptr<QSocketNotifier> m_quitSignals;
  InstanceLock m_instanceLock;
  QtUiPort m_uiPort;
  std::unique_ptr<CTavoloDoc> m_doc;
  std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace brisca
