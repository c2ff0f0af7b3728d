/*
 * Implements the platform UiPort with Qt dialogs. A message request becomes a QMessageBox parented
 * to the active window, with its icon, its Japanese button labels and its default and escape
 * buttons mapped from the platform enums. A file or folder request becomes a static QFileDialog
 * call. Every call is modal and blocks until the user answers. A cancelled chooser yields nullopt.
 */
#include "setup/qt_ui_port.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace brisca::setup {
namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// MsgIcon::None, and any value not listed here, falls through to NoIcon.
QMessageBox::Icon ToQt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::Warning:
      return QMessageBox::Warning;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::Error:
      return QMessageBox::Critical;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonSpec {
  QMessageBox::StandardButton button;
  MsgResult result;
  const char* text;
};

// Returns the buttons in display order. Their positions are what request.defaultButton indexes:
// defaultButton 1 with YesNo makes いいえ the default. MsgButtons::Ok and any unlisted value give a
// lone OK button.
std::vector<ButtonSpec> ButtonsFor(MsgButtons buttons) {
  const ButtonSpec ok{QMessageBox::Ok, MsgResult::Ok, "OK"};
  const ButtonSpec cancel{QMessageBox::Cancel, MsgResult::Cancel, "キャンセル"};
  const ButtonSpec yes{QMessageBox::Yes, MsgResult::Yes, "はい(&Y)"};
  const ButtonSpec no{QMessageBox::No, MsgResult::No, "いいえ(&N)"};
  switch (buttons) {
    case MsgButtons::OkCancel:
      return {ok, cancel};
    case MsgButtons::YesNo:
      return {yes, no};
    case MsgButtons::YesNoCancel:
      return {yes, no, cancel};
    case MsgButtons::Ok:
      break;
  }
  return {ok};
}

}  // namespace

MsgResult QtUiPort::ShowMessage(const platform::MessageRequest& request) {
  QMessageBox box(QApplication::activeWindow());
  box.setIcon(ToQt(request.icon));
  box.setWindowTitle(request.caption.empty() ? QStringLiteral("エラー")
                                             : FromUtf8(request.caption));
  box.setText(FromUtf8(request.text));
  const auto specs = ButtonsFor(request.buttons);
  for (std::size_t i = 0; i < specs.size(); ++i) {
    QPushButton* button = box.addButton(specs[i].button);
    button->setText(QString::fromUtf8(specs[i].text));
    if (static_cast<int>(i) == request.defaultButton) box.setDefaultButton(button);
  }
  // Closing the box with its title bar gives the answer Windows gives.
  box.setEscapeButton(box.buttons().size() == 1 ? box.buttons().front()
                                                : box.button(QMessageBox::Cancel));
  box.exec();
  // A box closed without a button being clicked gives NoButton here, which matches no spec.
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& choice : specs) {
    if (choice.button == clicked) return choice.result;
  }
  // No button matched, so the answer is No for a YesNo box and Cancel for any other box.
  return request.buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
}

std::optional<std::filesystem::path> QtUiPort::ChooseFile(
    const platform::FileDialogRequest& request) {
  // The filter takes Qt's "name (pattern)" form, for example "テキスト (*.txt)".
  const QString filter = FromUtf8(request.filterName) + QStringLiteral(" (") +
                         FromUtf8(request.filterPattern) + QStringLiteral(")");
  // Joining the folder and the suggested name makes the dialog open in that folder with that name
  // already filled in.
  const QString start = FromUtf8((request.initialDir / request.initialName).string());
  const QString chosen =
      request.save ? QFileDialog::getSaveFileName(QApplication::activeWindow(),
                                                  FromUtf8(request.caption), start, filter)
                   : QFileDialog::getOpenFileName(QApplication::activeWindow(),
                                                  FromUtf8(request.caption), start, filter);
  // The static dialogs return an empty string when the user cancels.
  if (chosen.isEmpty()) return std::nullopt;
  // toStdString gives UTF-8, the encoding the rest of the platform paths use.
  return std::filesystem::path(chosen.toStdString());
}

std::optional<std::filesystem::path> QtUiPort::ChooseFolder(
    const platform::FolderDialogRequest& request) {
  const QString chosen =
      QFileDialog::getExistingDirectory(QApplication::activeWindow(), FromUtf8(request.caption),
                                        FromUtf8(request.initialDir.string()));
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.toStdString());
}

}  // namespace brisca::setup
