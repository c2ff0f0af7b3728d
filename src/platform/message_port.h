#pragma once

// The one way any layer asks the user something. Core code never opens a
// window itself: it asks through the port, which the GUI answers with real
// dialogs, tests with a recorder, and a program without a GUI on stderr.
// Texts are UTF-8.

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brisca::platform {

enum class MsgIcon { None, Information, Warning, Question, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
// Numbered as the Windows answers they stand for.
enum class MsgResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct MessageRequest {
  std::string text;
  std::string caption;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  // Index of the default button among those shown (0 = first).
  int defaultButton = 0;
};

struct FileDialogRequest {
  bool save = false;  // save dialog (else open)
  std::string caption;
  std::string filterName;     // e.g. "テキスト形式(*.txt)"
  std::string filterPattern;  // e.g. "*.txt"
  std::filesystem::path initialDir;
  std::string initialName;       // e.g. "*.txt"
  std::string defaultExtension;  // e.g. "txt"
  bool confirmOverwrite = false;
};

struct FolderDialogRequest {
  std::string caption;
  std::filesystem::path initialDir;
  // Lists folders whose names start with "." as well.
  bool showHidden = false;
};

class UiPort {
 public:
  virtual ~UiPort() = default;
  virtual MsgResult ShowMessage(const MessageRequest& request) = 0;
  // The chosen file's full path; nullopt when cancelled.
  virtual std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::filesystem::path> ChooseFolder(const FolderDialogRequest& request) = 0;
};

// The port in use; never null. The default one writes messages to stderr and
// answers with the default button; its dialogs are cancelled.
UiPort& Ui();
// Installs a port (not owned); null restores the default one.
void SetUiPort(UiPort* port);

// Shorthand for Ui().ShowMessage.
MsgResult ShowMessage(const std::string& text, const std::string& caption, MsgIcon icon,
                      MsgButtons buttons = MsgButtons::Ok, int defaultButton = 0);

// For tests: records every request and answers from queues (an empty queue
// answers with the default button, or cancels a dialog). Installs itself
// while it lives.
class RecordingUiPort : public UiPort {
 public:
  RecordingUiPort();
  ~RecordingUiPort() override;

  MsgResult ShowMessage(const MessageRequest& request) override;
  std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> ChooseFolder(const FolderDialogRequest& request) override;

  std::vector<MessageRequest> messages;
  std::vector<FileDialogRequest> fileDialogs;
  std::vector<FolderDialogRequest> folderDialogs;
  std::deque<MsgResult> answers;
  std::deque<std::optional<std::filesystem::path>> fileAnswers;
  std::deque<std::optional<std::filesystem::path>> folderAnswers;

 private:
  UiPort* m_previous;
};

}  // namespace brisca::platform
