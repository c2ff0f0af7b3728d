/*
 * Installs the Japanese Qt translation and the Qt message port, parses the command line, builds
 * the context and reads the setup file, then branches on the mode. An install runs the maximised
 * main window in the event loop. A removal request returns RequestRemoval's result. A removal run
 * takes the named program's folder as the install folder, shows RemovalWindow and then schedules
 * the running program's deletion.
 */
#include "setup/setup_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/message_port.h"
#include "qtport/qt_ui_port.h"
#include "setup/main_window.h"
#include "setup/removal_window.h"
#include "setup/uninstall.h"

namespace brisca::setup {

int RunSetup(const std::string& ownPath, const std::string& args) {
  // Qt's own texts (the folder dialog, the message boxes) in Japanese, as
  // in the viewer; without the translations installed they stay in English.
  QTranslator qtTranslator;
  if (qtTranslator.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qtTranslator);
  }
  QtUiPort port(QtUiPort::Owner::ActiveWindow);
  platform::SetUiPort(&port);
  const CommandLine line = ParseCommandLine(args);
  SetupContext ctx = MakeContext(line.mode == SetupMode::RemovalRun ? line.programPath : ownPath);
  int code = 0;
  if (!ReadSetupFile(ctx)) {
    code = 1;
  } else if (line.mode == SetupMode::Install) {
    SetupMainWindow window(ctx);
    window.showMaximized();
    code = QApplication::exec();
  } else if (line.mode == SetupMode::RemovalRequest) {
    code = RequestRemoval(ctx) ? 0 : 1;
  } else {
    // A removal run happens inside the installed folder, so that folder is the one to remove.
    ctx.installFolder = ctx.setupFolder;
    RemovalWindow window(ctx);
    window.exec();
    // In a removal run the exit code stays 0 whatever the outcome.
    ScheduleSelfDelete(ownPath);
  }
  // The port is unset before the local `port` is destroyed.
  platform::SetUiPort(nullptr);
  return code;
}

}  // namespace brisca::setup
