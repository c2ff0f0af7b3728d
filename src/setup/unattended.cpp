#include "setup/unattended.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "platform/cp932.h"
#include "platform/delayed_delete.h"
#include "platform/message_port.h"
#include "platform/registry_store.h"
#include "setup/folders.h"
#include "setup/install.h"
#include "setup/setup_file.h"
#include "setup/uninstall.h"

namespace brisca::setup {
namespace {

namespace fs = std::filesystem;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The log file (when asked for) and stderr for what went wrong.
class RunLog {
 public:
  bool Open(const std::string& file) {
    if (file.empty()) return true;
    m_file.open(file, std::ios::out | std::ios::trunc | std::ios::binary);
    return m_file.is_open();
  }

  void Write(const std::string& line) {
    if (!m_file.is_open()) return;
    // Each line goes out at once, so a run that is killed leaves what it did.
    m_file << line << '\n' << std::flush;
  }

 private:
  std::ofstream m_file;
};

// Answers every message without a person: written to the log and, when it
// reports a fault, to stderr.
class UnattendedUiPort : public platform::UiPort {
 public:
  explicit UnattendedUiPort(SetupContext& ctx) : m_ctx(ctx) {}

  MsgResult ShowMessage(const platform::MessageRequest& request) override {
    MsgResult answer = MsgResult::Ok;
    std::string detail;
    if (request.buttons == MsgButtons::YesNo) {
      // The only yes/no question of an install: little free space. A disk
      // that really fills up fails the copies, which the log names.
      answer = MsgResult::Yes;
      detail = "はい";
    } else if (request.buttons == MsgButtons::YesNoCancel) {
      // Removal asks before each file the setup file does not list: those
      // are the user's, and stay.
      answer = MsgResult::No;
      detail = "いいえ";
    }
    Log(m_ctx, "message", request.icon == MsgIcon::Error ? "error" : "question", request.text,
        detail);
    if (request.icon == MsgIcon::Error) std::cerr << "setup: " << request.text << '\n';
    return answer;
  }
  std::optional<fs::path> ChooseFile(const platform::FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<fs::path> ChooseFolder(const platform::FolderDialogRequest&) override {
    return std::nullopt;
  }

 private:
  SetupContext& m_ctx;
};

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

int Finish(const SetupContext& ctx, int status, const std::string& text) {
  Log(ctx, "result", std::to_string(status), text);
  if (status != kExitDone) std::cerr << "setup: " << text << '\n';
  return status;
}

int Install(SetupContext& ctx, const UnattendedOptions& options) {
  const std::string typed = options.folder.empty() ? ctx.installFolder : options.folder;
  if (!CheckInstallFolder(ctx, typed)) {
    return Finish(ctx, kExitFolderRefused, typed + " にはインストールできません。");
  }
  Log(ctx, "install", "into", ctx.installFolder);
  // The wizard's defaults: the programs menu and the start at log-in
  // (checked), no desktop launcher (unchecked).
  ctx.programsChoice = true;
  ctx.startupChoice = true;
  ctx.desktopChoice = false;
  int failed = 0;
  for (int step = 0; step < CopyStepCount(ctx); ++step) failed += RunCopyStep(ctx, step);
  if (failed > 0) {
    return Finish(ctx, kExitIncomplete,
                  std::to_string(failed) +
                      " 個のファイルをコピーできませんでした。プログラムが正しく動作しない可能性が"
                      "あります。");
  }
  return Finish(ctx, kExitDone, "インストールが完了しました。");
}

// True when no file the installation made and no uninstall entry is left.
bool InstallationGone(const SetupContext& ctx) {
  std::error_code ec;
  for (int n = -1; n <= ctx.installCount; ++n) {
    const InstallEntry entry = ResolveInstallEntry(ctx, n);
    if (entry.ok && entry.deletable && fs::exists(fs::symlink_status(entry.destination, ec))) {
      return false;
    }
  }
  return !platform::RegKeyExists(platform::RegRoot::LocalMachine, ctx.UninstallKey());
}

int Remove(SetupContext& ctx) {
  // This setup lies in the install folder; Linux lets it delete its own file
  // while it runs, so no copy elsewhere is needed.
  ctx.installFolder = ctx.setupFolder;
  Log(ctx, "remove", "from", ctx.installFolder);
  const InstallEntry program = ResolveInstallEntry(ctx, 1);
  if (program.ok && platform::IsRunningProgram(program.destination)) {
    Log(ctx, "file", "FAILED", program.destination, "実行中");
    return Finish(
        ctx, kExitProgramRunning,
        ctx.title + "が起動しています。終了してから、もう一度アンインストールしてください。");
  }
  const bool success = RunUninstall(ctx);
  if (!InstallationGone(ctx)) return Finish(ctx, kExitIncomplete, RemovalOutcome(ctx, false));
  return Finish(
      ctx, kExitDone,
      success ? RemovalOutcome(ctx, true)
              : ctx.title + "のアンインストールが完了しました。残したファイルはログにあります。");
}

}  // namespace

UnattendedOptions ParseUnattendedOptions(const std::vector<std::string>& args) {
  UnattendedOptions options;
  for (const auto& arg : args) {
    if (arg == "/S") {
      options.silent = true;
    } else if (arg == "/r" || arg == "/R" || arg == "r" || arg == "R") {
      options.removal = true;
    } else if (StartsWith(arg, "/D=")) {
      options.folder = arg.substr(3);
      if (options.folder.empty() && options.badOption.empty()) options.badOption = arg;
    } else if (StartsWith(arg, "/LOG=")) {
      options.logFile = arg.substr(5);
      if (options.logFile.empty() && options.badOption.empty()) options.badOption = arg;
    } else if (options.badOption.empty()) {
      options.badOption = arg;
    }
  }
  return options;
}

bool IsUnattended(const std::vector<std::string>& args) {
  // The removal run ("x" and a path) is never unattended, whatever its path.
  if (!args.empty() && StartsWith(args.front(), "x")) return false;
  for (const auto& arg : args) {
    if (arg == "/S") return true;
  }
  return false;
}

int RunUnattended(const std::string& ownPath, const std::vector<std::string>& args) {
  const UnattendedOptions options = ParseUnattendedOptions(args);
  if (!options.badOption.empty()) {
    std::cerr << "setup: " << options.badOption
              << " - 使えない指定です。使い方: setup /S [/D=フォルダ] [/LOG=ファイル]、"
                 "setup /r /S [/LOG=ファイル]\n";
    return kExitBadCommandLine;
  }
  RunLog log;
  if (!log.Open(options.logFile)) {
    std::cerr << "setup: " << options.logFile << " - ログファイルに書き込めません。\n";
    return kExitBadCommandLine;
  }
  SetupContext ctx = MakeContext(ownPath);
  ctx.log = [&log](const std::string& line) { log.Write(line); };
  UnattendedUiPort port(ctx);
  platform::UiPort& previous = platform::Ui();
  platform::SetUiPort(&port);
  Log(ctx, "setup", options.removal ? "/r /S" : "/S", ownPath, Now());
  int status;
  if (!ReadSetupFile(ctx)) {
    status = Finish(ctx, kExitBadSetupFile, std::string(kBrokenSetupFile));
  } else {
    status = options.removal ? Remove(ctx) : Install(ctx, options);
  }
  platform::SetUiPort(&previous);
  return status;
}

}  // namespace brisca::setup
