#pragma once

// The Qt answer to the message port, shared by the viewer and the installer at
// build time (each program links its own copy; they share nothing at run time).

#include "platform/message_port.h"

class QWidget;

namespace brisca {

// Answers the message port with real Qt dialogs: message boxes with the
// Japanese buttons, the desktop's file dialogs and the folder chooser.
class QtUiPort : public platform::UiPort {
 public:
  // The viewer's messages and dialogs have no owner window: they stand on
  // their own, also while the viewer hides in the tray. The installer's belong
  // to the window that is active (the wizard page or the removal window), so
  // they stay over it.
  enum class Owner { None, ActiveWindow };

  explicit QtUiPort(Owner owner = Owner::None) : m_owner(owner) {}

  // An empty caption shows "エラー", as a message box without a caption does.
  platform::MsgResult ShowMessage(const platform::MessageRequest& request) override;
  std::optional<std::filesystem::path> ChooseFile(
      const platform::FileDialogRequest& request) override;
  std::optional<std::filesystem::path> ChooseFolder(
      const platform::FolderDialogRequest& request) override;

 private:
  QWidget* OwnerWindow() const;

  Owner m_owner;
};

}  // namespace brisca
