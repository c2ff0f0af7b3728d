#include "viewer/tavolo_app.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QSocketNotifier>
#include <cerrno>

#include "platform/message_port.h"
#include "viewer/main_frame.h"
#include "viewer/product_title.h"
#include "viewer/tavolo_doc.h"

namespace brisca {
namespace {

constexpr int kAnotherInstanceStatus = 1;

// The signal handler's end of the way from a quit signal to the event loop.
int g_quitSignalPipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int) {
  // Only async-signal-safe calls here.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(g_quitSignalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void WarnWhenDataIsNotKept(const core::DataFolderChoice& data) {
  if (data.writable) return;
  platform::ShowMessage("データフォルダ『" + data.userFolder.string() +
                            "』に書き込めないため、読書の履歴と設定は保存されません。",
                        GetProductTitle(), platform::MsgIcon::Warning);
}

CTavoloApp::CTavoloApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("ブリスカ"));
  // The window hides into the tray and message boxes may be the only window
  // on screen; the program ends only through the exit question.
  setQuitOnLastWindowClosed(false);
  // Without the translations installed the dialogs stay in English.
  if (m_qtTranslator.load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&m_qtTranslator);
  }
}

CTavoloApp::~CTavoloApp() {
  m_frame.reset();
  m_doc.reset();
  m_settingsFlush.reset();
  platform::SetUiPort(nullptr);
}

bool CTavoloApp::InitInstance() {
  if (!m_instanceLock.TryAcquire()) return false;
  platform::SetUiPort(&m_uiPort);
  m_settingsFlush = std::make_unique<SettingsFlush>();
  QuitOnSessionSignals();
  m_doc = std::make_unique<CTavoloDoc>();
  m_frame = std::make_unique<CMainFrame>(*m_doc);
  m_frame->setWindowTitle(QString::fromStdString(GetProductTitle()));
  m_frame->show();
  m_frame->raise();
  m_frame->activateWindow();
  WarnWhenDataIsNotKept(core::DataFolder());
  return true;
}

void CTavoloApp::QuitOnSessionSignals() {
  // Ended by the session (logout, shutdown, kill), the viewer leaves its event
  // loop and writes what still waits for the settings file, rather than dying
  // between a temporary file and its rename.
  if (::pipe2(g_quitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_quitSignals = std::make_unique<QSocketNotifier>(g_quitSignalPipe[0], QSocketNotifier::Read);
  connect(m_quitSignals.get(), &QSocketNotifier::activated, this, [] {
    char byte = 0;
    while (::read(g_quitSignalPipe[0], &byte, 1) > 0) {
    }
    // Queued: a signal that comes while the window is still being set up
    // ends the event loop as soon as it runs. exit, not quit: quit asks the
    // windows first, and the main window refuses to close (it hides).
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  });
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int CTavoloApp::Run() {
  // A file named on the command line is not opened: the viewer shows the
  // book list and the books of its data folder only.
  if (!InitInstance()) return kAnotherInstanceStatus;
  return exec();
}

}  // namespace brisca
