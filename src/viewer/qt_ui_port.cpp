/*
 * Turns the platform's message and file-dialog requests into modal Qt dialogs that have no parent
 * window, and maps the answers back. ShowMessage keeps one table of Qt button and platform result
 * pairs: it sets the buttons, picks the default and translates the click. ChooseFile sets up a
 * QFileDialog from the request, while ChooseFolder uses the stock folder dialog. Both return
 * nullopt when the user cancels.
 */
#include "viewer/qt_ui_port.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace brisca {
namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

std::filesystem::path ToPath(const QString& file) {
  // The path is built from the UTF-8 bytes of the name.
  return std::filesystem::path(file.toStdString());
}

}  // namespace

platform::MsgResult QtUiPort::ShowMessage(const platform::MessageRequest& request) {
  QMessageBox box;
  box.setWindowTitle(FromUtf8(request.caption));
  box.setText(FromUtf8(request.text));
  switch (request.icon) {
    case platform::MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case platform::MsgIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case platform::MsgIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case platform::MsgIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case platform::MsgIcon::None:
      break;
  }
  // The pairs are kept in button order, so request.defaultButton indexes this vector.
  std::vector<std::pair<QMessageBox::StandardButton, platform::MsgResult>> buttons;
  switch (request.buttons) {
    case platform::MsgButtons::Ok:
      buttons = {{QMessageBox::Ok, platform::MsgResult::Ok}};
      break;
    case platform::MsgButtons::OkCancel:
      buttons = {{QMessageBox::Ok, platform::MsgResult::Ok},
                 {QMessageBox::Cancel, platform::MsgResult::Cancel}};
      break;
    case platform::MsgButtons::YesNo:
      buttons = {{QMessageBox::Yes, platform::MsgResult::Yes},
                 {QMessageBox::No, platform::MsgResult::No}};
      break;
    case platform::MsgButtons::YesNoCancel:
      buttons = {{QMessageBox::Yes, platform::MsgResult::Yes},
                 {QMessageBox::No, platform::MsgResult::No},
                 {QMessageBox::Cancel, platform::MsgResult::Cancel}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (const auto& [button, result] : buttons) set |= button;
  box.setStandardButtons(set);
  // YesNo with defaultButton 1 makes No the default; -1, or 5, falls back to index 0, which is
  // Yes.
  const std::size_t defaultIndex =
      request.defaultButton >= 0 && static_cast<std::size_t>(request.defaultButton) < buttons.size()
          ? static_cast<std::size_t>(request.defaultButton)
          : 0;
  box.setDefaultButton(buttons[defaultIndex].first);
  box.exec();
  const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
  for (const auto& [button, result] : buttons) {
    if (button == clicked) return result;
  }
  // Closed with Esc or the close box: the answer a cancel or a "No" gives.
  if (set.testFlag(QMessageBox::Cancel)) return platform::MsgResult::Cancel;
  if (set.testFlag(QMessageBox::No)) return platform::MsgResult::No;
  return platform::MsgResult::Ok;
}

std::optional<std::filesystem::path> QtUiPort::ChooseFile(
    const platform::FileDialogRequest& request) {
  QFileDialog dialog(nullptr, FromUtf8(request.caption),
                     QString::fromStdString(request.initialDir.string()));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QString filter = FromUtf8(request.filterName);
  // Qt reads the pattern from the last parentheses of a filter.
  if (!filter.endsWith(QStringLiteral("(") + FromUtf8(request.filterPattern) +
                       QStringLiteral(")"))) {
    filter += QStringLiteral(" (") + FromUtf8(request.filterPattern) + QStringLiteral(")");
  }
  dialog.setNameFilter(filter);
  // The suffix is added only to a typed name that has none.
  if (!request.defaultExtension.empty())
    dialog.setDefaultSuffix(FromUtf8(request.defaultExtension));
  // A wildcard as the initial name only repeats the filter.
  if (!request.initialName.empty() && request.initialName.find('*') == std::string::npos) {
    dialog.selectFile(FromUtf8(request.initialName));
  }
  // Qt asks before overwriting unless this option is set, so the option is the inverse of
  // confirmOverwrite.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  // Only the first selected file is returned; a rejected dialog or an empty selection gives
  // nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToPath(dialog.selectedFiles().constFirst());
}

std::optional<std::filesystem::path> QtUiPort::ChooseFolder(
    const platform::FolderDialogRequest& request) {
  const QString folder = QFileDialog::getExistingDirectory(
      nullptr, FromUtf8(request.caption), QString::fromStdString(request.initialDir.string()));
  // The folder dialog returns an empty string when cancelled.
  if (folder.isEmpty()) return std::nullopt;
  return ToPath(folder);
}

}  // namespace brisca
