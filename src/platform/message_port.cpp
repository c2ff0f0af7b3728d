/*
 * Routes every user prompt through one process-wide UiPort pointer, falling back to a stderr port
 * while none is installed. ShowMessage packs its arguments into a MessageRequest and passes it to
 * Ui(). RecordingUiPort installs itself when constructed, restores the port it replaced when
 * destroyed, and answers from its queues. When a message queue is empty it falls back to
 * DefaultAnswer. Because each recorder restores the pointer it saved, nested recorders must end in
 * reverse order of creation for the first port to come back.
 */
#include "platform/message_port.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace brisca::platform {
namespace {

// The answer a user gets by pressing Enter: the default button among those
// shown, or the first one when the index names no button.
MsgResult DefaultAnswer(MsgButtons buttons, int defaultButton) {
  static constexpr MsgResult kOk[] = {MsgResult::Ok};
  static constexpr MsgResult kOkCancel[] = {MsgResult::Ok, MsgResult::Cancel};
  static constexpr MsgResult kYesNo[] = {MsgResult::Yes, MsgResult::No};
  static constexpr MsgResult kYesNoCancel[] = {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
  const MsgResult* shown = kOk;
  int count = 1;
  switch (buttons) {
    case MsgButtons::Ok:
      break;
    case MsgButtons::OkCancel:
      shown = kOkCancel;
      count = 2;
      break;
    case MsgButtons::YesNo:
      shown = kYesNo;
      count = 2;
      break;
    case MsgButtons::YesNoCancel:
      shown = kYesNoCancel;
      count = 3;
      break;
  }
  // Example: YesNo with defaultButton 1 gives No. With -1 or 5 the index is out of range, so it
  // gives Yes, the first button.
  return (defaultButton >= 0 && defaultButton < count) ? shown[defaultButton] : shown[0];
}

// A program without a window still tells the user what happened.
class StderrPort : public UiPort {
 public:
  MsgResult ShowMessage(const MessageRequest& request) override {
    // The icon and the buttons are not printed; the output is just "caption: text".
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    std::fflush(stderr);
    // The stderr port answers as if the user had pressed Enter on the dialog.
    return DefaultAnswer(request.buttons, request.defaultButton);
  }
  std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> ChooseFolder(const FolderDialogRequest&) override {
    return std::nullopt;
  }
};

StderrPort g_stderrPort;
// The atomic makes swapping and reading the pointer race-free. Calls made on the port it points to
// are not synchronized.
std::atomic<UiPort*> g_port{nullptr};  // null: the stderr port

}  // namespace

UiPort& Ui() {
  UiPort* port = g_port.load();
  return port != nullptr ? *port : g_stderrPort;
}

void SetUiPort(UiPort* port) { g_port.store(port); }

MsgResult ShowMessage(const std::string& text, const std::string& caption, MsgIcon icon,
                      MsgButtons buttons, int defaultButton) {
  MessageRequest request;
  request.text = text;
  request.caption = caption;
  request.icon = icon;
  request.buttons = buttons;
  request.defaultButton = defaultButton;
  return Ui().ShowMessage(request);
}

// The current port is saved before this recorder installs itself, so the destructor can put it
// back.
RecordingUiPort::RecordingUiPort() : m_previous(g_port.load()) { SetUiPort(this); }

RecordingUiPort::~RecordingUiPort() { SetUiPort(m_previous); }

MsgResult RecordingUiPort::ShowMessage(const MessageRequest& request) {
  messages.push_back(request);
  // Queued answers are used front first, one per message; the request is recorded either way.
  if (answers.empty()) return DefaultAnswer(request.buttons, request.defaultButton);
  const MsgResult answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<std::filesystem::path> RecordingUiPort::ChooseFile(const FileDialogRequest& request) {
  fileDialogs.push_back(request);
  // An empty queue cancels the dialog, and a queued nullopt also answers as a cancel.
  if (fileAnswers.empty()) return std::nullopt;
  auto answer = std::move(fileAnswers.front());
  fileAnswers.pop_front();
  return answer;
}

std::optional<std::filesystem::path> RecordingUiPort::ChooseFolder(
    const FolderDialogRequest& request) {
  folderDialogs.push_back(request);
  if (folderAnswers.empty()) return std::nullopt;
  auto answer = std::move(folderAnswers.front());
  folderAnswers.pop_front();
  return answer;
}

}  // namespace brisca::platform
