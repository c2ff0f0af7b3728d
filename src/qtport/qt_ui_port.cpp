/*
 * Answers the platform UI port with modal Qt dialogs, each built on the stack for one call and run
 * with exec(). OwnerWindow parents every dialog, so the Owner chosen at construction decides
 * whether it stays over the active window. ShowMessage takes its buttons from the ButtonsFor table
 * and maps the clicked button back to a port result through the same table. The file and folder
 * choosers return the chosen path, or nothing when the dialog is cancelled.
 */
#include "qtport/qt_ui_port.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace brisca {
namespace {

// fromStdString reads the bytes as UTF-8.
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// One row of the button table: the Qt button that is added, the port result it answers and its
// UTF-8 label.
struct ButtonChoice {
  QMessageBox::StandardButton button;
  platform::MsgResult result;
  const char* text;
};

// The buttons of each set, left to right, with the texts Japanese Windows
// gives them.
std::vector<ButtonChoice> ButtonsFor(platform::MsgButtons buttons) {
  const ButtonChoice ok{QMessageBox::Ok, platform::MsgResult::Ok, "OK"};
  const ButtonChoice cancel{QMessageBox::Cancel, platform::MsgResult::Cancel, "キャンセル"};
  const ButtonChoice yes{QMessageBox::Yes, platform::MsgResult::Yes, "はい(&Y)"};
  const ButtonChoice no{QMessageBox::No, platform::MsgResult::No, "いいえ(&N)"};
  switch (buttons) {
    case platform::MsgButtons::OkCancel:
      return {ok, cancel};
    case platform::MsgButtons::YesNo:
      return {yes, no};
    case platform::MsgButtons::YesNoCancel:
      return {yes, no, cancel};
    case platform::MsgButtons::Ok:
      break;
  }
  // MsgButtons::Ok, and any value the switch does not list, gets the lone OK button.
  return {ok};
}

std::filesystem::path ToPath(const QString& file) {
  // toStdString yields UTF-8 bytes, and the path is built from them.
  return std::filesystem::path(file.toStdString());
}

}  // namespace

QWidget* QtUiPort::OwnerWindow() const {
  // activeWindow() may itself be null, and the dialog then stands on its own.
  return m_owner == Owner::ActiveWindow ? QApplication::activeWindow() : nullptr;
}

platform::MsgResult QtUiPort::ShowMessage(const platform::MessageRequest& request) {
  QMessageBox box(OwnerWindow());
  box.setWindowTitle(request.caption.empty() ? QStringLiteral("エラー")
                                             : FromUtf8(request.caption));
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
  const std::vector<ButtonChoice> choices = ButtonsFor(request.buttons);
  std::vector<QPushButton*> added;
  for (const ButtonChoice& choice : choices) {
    // Standard buttons are added so that standardButton() can map a click back below; only their
    // labels are replaced.
    QPushButton* button = box.addButton(choice.button);
    button->setText(QString::fromUtf8(choice.text));
    added.push_back(button);
  }
  // A negative or too large index falls back to the first button. For example, defaultButton 2 on
  // a YesNo box, which has two buttons, makes "はい(&Y)" the default.
  const std::size_t defaultIndex =
      request.defaultButton >= 0 && static_cast<std::size_t>(request.defaultButton) < choices.size()
          ? static_cast<std::size_t>(request.defaultButton)
          : 0;
  box.setDefaultButton(added[defaultIndex]);
  // Esc and the close box give the answer of the cancel button, or of "No"
  // where there is none; a lone OK box answers OK.
  QAbstractButton* escape = box.button(QMessageBox::Cancel);
  if (escape == nullptr) escape = box.button(QMessageBox::No);
  if (escape == nullptr) escape = added.front();
  box.setEscapeButton(escape);
  box.exec();
  // standardButton() of a null clickedButton is NoButton, which matches no choice.
  const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
  for (const ButtonChoice& choice : choices) {
    if (choice.button == clicked) return choice.result;
  }
  // When nothing listed was clicked, the escape button's answer is given, as Esc would give it.
  for (const ButtonChoice& choice : choices) {
    if (choice.button == box.standardButton(escape)) return choice.result;
  }
  return platform::MsgResult::Ok;
}

std::optional<std::filesystem::path> QtUiPort::ChooseFile(
    const platform::FileDialogRequest& request) {
  QFileDialog dialog(OwnerWindow(), FromUtf8(request.caption),
                     QString::fromStdString(request.initialDir.string()));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // A name "Text" with pattern "*.txt" becomes "Text (*.txt)"; a name that already ends in
  // "(*.txt)" is kept as it is.
  QString filter = FromUtf8(request.filterName);
  // Qt reads the pattern from the last parentheses of a filter.
  if (!filter.endsWith(QStringLiteral("(") + FromUtf8(request.filterPattern) +
                       QStringLiteral(")"))) {
    filter += QStringLiteral(" (") + FromUtf8(request.filterPattern) + QStringLiteral(")");
  }
  dialog.setNameFilter(filter);
  if (!request.defaultExtension.empty())
    dialog.setDefaultSuffix(FromUtf8(request.defaultExtension));
  if (!request.initialName.empty()) dialog.selectFile(FromUtf8(request.initialName));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  // Cancelling, or accepting with nothing selected, ends the loop with nullopt.
  while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    // The initial "*.txt" accepted as it stands names no file: a name with a
    // wildcard only asks again, so no file is ever called "*.txt".
    if (!chosen.fileName().contains(u'*') && !chosen.fileName().contains(u'?')) {
      return ToPath(chosen.filePath());
    }
    // Reopens in the same directory with the typed name preselected, so the user can edit it.
    dialog.setDirectory(chosen.path());
    dialog.selectFile(chosen.fileName());
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> QtUiPort::ChooseFolder(
    const platform::FolderDialogRequest& request) {
  QFileDialog dialog(OwnerWindow(), FromUtf8(request.caption),
                     QString::fromStdString(request.initialDir.string()));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (request.showHidden) dialog.setFilter(dialog.filter() | QDir::Hidden);
  // Gives the first selected folder; a cancel or an empty selection gives nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToPath(dialog.selectedFiles().constFirst());
}

}  // namespace brisca
