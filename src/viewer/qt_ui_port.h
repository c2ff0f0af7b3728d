#pragma once

#include "platform/message_port.h"

namespace brisca {

// Answers the message port with real Qt dialogs: message boxes without an
// owner window, as the system's messages are, and the desktop's file dialogs.
class QtUiPort : public platform::UiPort {
 public:
  platform::MsgResult ShowMessage(const platform::MessageRequest& request) override;
  std::optional<std::filesystem::path> ChooseFile(
      const platform::FileDialogRequest& request) override;
  std::optional<std::filesystem::path> ChooseFolder(
      const platform::FolderDialogRequest& request) override;
};

}  // namespace brisca
