#include "viewer/tavolo_app.h"

#include <QLibraryInfo>

#include "platform/message_port.h"
#include "viewer/main_frame.h"
#include "viewer/product_title.h"
#include "viewer/tavolo_doc.h"

namespace brisca {
namespace {

constexpr int kAnotherInstanceStatus = 1;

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
  platform::SetUiPort(nullptr);
}

bool CTavoloApp::InitInstance() {
  if (!m_instanceLock.TryAcquire()) return false;
  platform::SetUiPort(&m_uiPort);
  m_doc = std::make_unique<CTavoloDoc>();
  m_frame = std::make_unique<CMainFrame>(*m_doc);
  m_frame->setWindowTitle(QString::fromStdString(GetProductTitle()));
  m_frame->show();
  m_frame->raise();
  m_frame->activateWindow();
  WarnWhenDataIsNotKept(core::DataFolder());
  return true;
}

int CTavoloApp::Run() {
  // A file named on the command line is not opened: the viewer shows the
  // book list and the books of its data folder only.
  if (!InitInstance()) return kAnotherInstanceStatus;
  return exec();
}

}  // namespace brisca
