#pragma once

#include "platform/message_port.h"

namespace brisca::setup {

// Answers the message port with real Qt dialogs: message boxes modal to the
// active window (the page or removal window that owns the message), and the
// folder chooser. An empty caption shows the platform's default "エラー".
class QtUiPort : public platform::UiPort {
 public:
  platform::MsgResult ShowMessage(const platform::MessageRequest& request) override;
  std::optional<std::filesystem::path> ChooseFile(
      const platform::FileDialogRequest& request) override;
  std::optional<std::filesystem::path> ChooseFolder(
      const platform::FolderDialogRequest& request) override;
};

}  // namespace brisca::setup
