#include "setup/install.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/cp932.h"
#include "platform/desktop_entry.h"
#include "platform/known_folders.h"
#include "platform/message_port.h"
#include "platform/registry_store.h"
#include "platform/shell_open.h"
#include "setup/folders.h"

namespace brisca::setup {
namespace {

namespace fs = std::filesystem;
using platform::MsgIcon;

constexpr const char* kDocumentOpener = "xdg-open";

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Copies through a temporary file renamed over the destination: a running
// program can be replaced that way, and a link planted under the name is
// replaced instead of followed.
std::error_code CopyReplacing(const fs::path& source, const fs::path& destination) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec))
    return std::make_error_code(std::errc::no_such_file_or_directory);
  const fs::path temporary =
      destination.string() + ".setup-" + std::to_string(static_cast<long>(::getpid()));
  fs::remove(temporary, ec);
  if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec)) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return ec;
  }
  // A read-only source must not leave a read-only copy behind.
  fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                  ec);
  fs::rename(temporary, destination, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
  }
  return ec;
}

std::string IconPath(const SetupContext& ctx) {
  return ctx.iconName.empty() ? std::string() : ctx.installFolder + ctx.iconName;
}

bool IsExecutableFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// A launcher for `target`: a program is started itself; a document (the
// manual, a book) is handed to the desktop's opener, since a launcher whose
// Exec names a document fails with "Permission denied". No launcher is made
// for a target that is not there.
void WriteShortcut(const SetupContext& ctx, const std::string& file, const std::string& name,
                   const std::string& target, const std::string& arguments) {
  std::error_code ec;
  if (!fs::is_regular_file(target, ec)) {
    Log(ctx, "launcher", "skipped", file, target + " がありません");
    return;
  }
  platform::DesktopEntry entry;
  entry.name = name;
  entry.comment = name;
  if (IsExecutableFile(target)) {
    entry.target = target;
    entry.arguments = platform::SplitArguments(arguments);
  } else {
    entry.target = kDocumentOpener;
    entry.arguments = {target};
  }
  entry.workDir = ctx.installFolder;
  entry.icon = IconPath(ctx);
  if (platform::WriteDesktopEntry(file, entry)) {
    Log(ctx, "launcher", "made", file);
  } else {
    Log(ctx, "launcher", "FAILED", file);
  }
}

std::string UninstallShortcutName(const SetupContext& ctx) {
  return ctx.title + "のアンインストール";
}

// The launcher of the removal, beside the program's own launchers; made only
// when the installed `setup` and its setup file are there to run it.
void WriteUninstallShortcut(const SetupContext& ctx, const std::string& folder) {
  std::error_code ec;
  if (!fs::is_regular_file(ctx.installFolder + ctx.setupFileName, ec)) {
    Log(ctx, "launcher", "skipped", folder + UninstallShortcutName(ctx) + ".desktop",
        ctx.installFolder + ctx.setupFileName + " がありません");
    return;
  }
  WriteShortcut(ctx, folder + UninstallShortcutName(ctx) + ".desktop", UninstallShortcutName(ctx),
                ctx.installFolder + ctx.ownFileName, "/r");
}

}  // namespace

bool CopyInstallEntry(const SetupContext& ctx, const InstallEntry& entry) {
  if (!entry.ok) return false;
  std::error_code ec;
  // The Windows and system folders exist on every Windows machine; here they
  // are ordinary folders that may not exist yet.
  if (entry.baseKind != EntryBase::Install) fs::create_directories(entry.base, ec);
  for (auto slash = entry.destination.find('/', entry.base.size()); slash != std::string::npos;
       slash = entry.destination.find('/', slash + 1)) {
    if (!CreateFolderLevel(entry.destination.substr(0, slash + 1))) {
      Log(ctx, "file", "FAILED", entry.destination,
          entry.destination.substr(0, slash + 1) + " を作成できません");
      return false;
    }
  }
  // The user's settings and the pages they wrote survive a reinstall.
  if (entry.keep && fs::exists(fs::symlink_status(entry.destination, ec))) {
    Log(ctx, "file", "kept", entry.destination, "既にあるファイルを残しました");
    return true;
  }
  const auto error = CopyReplacing(ctx.setupFolder + entry.source, entry.destination);
  if (!error) {
    Log(ctx, "file", "copied", entry.destination);
    return true;
  }
  Log(ctx, "file", "FAILED", entry.destination, error.message());
  if (error == std::errc::text_file_busy) {
    platform::ShowMessage(entry.destination + " は他で使用中のため上書きできません。", "",
                          MsgIcon::Error);
  } else {
    platform::ShowMessage(entry.source + " のコピーに失敗しました。", "", MsgIcon::Error);
  }
  return false;
}

std::string ShortcutFolder(ShortcutKind kind) {
  switch (kind) {
    case ShortcutKind::Programs:
      return platform::ApplicationsFolder().string() + "/";
    case ShortcutKind::Desktop:
      return platform::DesktopFolder().string() + "/";
    case ShortcutKind::Startup:
      return platform::AutostartFolder().string() + "/";
  }
  return {};
}

void UpdateShortcuts(const SetupContext& ctx, ShortcutKind kind, bool remove) {
  if (!IsPlainFileName(ctx.title)) return;
  const std::string folder = ShortcutFolder(kind);
  std::error_code ec;
  auto removeFile = [&](const fs::path& file) {
    if (!fs::exists(fs::symlink_status(file, ec))) return;
    Log(ctx, "launcher", fs::remove(file, ec) ? "deleted" : "FAILED", file.string());
  };
  if (kind == ShortcutKind::Programs && ctx.groupCount > 0) {
    const std::string group = folder + ctx.title + "/";
    if (remove) {
      // Only the files directly inside, as the group holds nothing else; a
      // link to another folder is removed as a link.
      for (const auto& item : fs::directory_iterator(group, ec)) {
        if (!item.is_directory(ec) || item.is_symlink(ec)) removeFile(item.path());
      }
      fs::remove(group, ec);
      return;
    }
    fs::create_directories(folder, ec);
    if (!CreateFolderLevel(group)) return;
    for (int i = 1; i <= ctx.groupCount; ++i) {
      const GroupEntry entry = ReadGroupEntry(ctx, i);
      if (!entry.ok) continue;
      WriteShortcut(ctx, group + entry.name + ".desktop", entry.name, entry.target,
                    entry.arguments);
    }
    WriteUninstallShortcut(ctx, group);
    return;
  }
  const std::string file = folder + ctx.title + ".desktop";
  if (remove) {
    removeFile(file);
    if (kind == ShortcutKind::Programs) {
      removeFile(folder + UninstallShortcutName(ctx) + ".desktop");
    }
    return;
  }
  const InstallEntry program = ResolveInstallEntry(ctx, 1);
  if (!program.ok) return;
  fs::create_directories(folder, ec);
  WriteShortcut(ctx, file, ctx.title, program.destination, program.arguments);
  if (kind == ShortcutKind::Programs) WriteUninstallShortcut(ctx, folder);
}

void WriteUninstallEntry(const SetupContext& ctx) {
  const auto key = ctx.UninstallKey();
  const std::string keyName = "HKEY_LOCAL_MACHINE\\" + platform::Cp932ToUtf8(key).text;
  // An entry whose command names a missing program could never be run.
  std::error_code ec;
  if (!fs::is_regular_file(ctx.installFolder + ctx.ownFileName, ec) ||
      !fs::is_regular_file(ctx.installFolder + ctx.setupFileName, ec)) {
    Log(ctx, "registry", "skipped", keyName, ctx.ownFileName + " がありません");
    return;
  }
  const auto command = platform::Utf8ToCp932("\"" + ctx.installFolder + ctx.ownFileName + "\" /r");
  const bool written = command.ok && platform::RegCreateKey(platform::RegRoot::LocalMachine, key) &&
                       platform::RegWriteString(platform::RegRoot::LocalMachine, key, "DisplayName",
                                                ctx.titleCp932) &&
                       platform::RegWriteString(platform::RegRoot::LocalMachine, key,
                                                "UninstallString", command.text);
  Log(ctx, "registry", written ? "made" : "FAILED", keyName);
}

int CopyStepCount(const SetupContext& ctx) { return ctx.installCount + 4; }

int RunCopyStep(const SetupContext& ctx, int step) {
  if (step == 0) {
    if (CreateFolderPath(ctx.installFolder)) {
      Log(ctx, "folder", "made", ctx.installFolder);
    } else {
      Log(ctx, "folder", "FAILED", ctx.installFolder);
    }
  } else if (step <= ctx.installCount + 2) {
    const InstallEntry entry = ResolveInstallEntry(ctx, step - 2);
    if (!CopyInstallEntry(ctx, entry)) {
      if (!entry.ok) Log(ctx, "file", "FAILED", "[Install] " + std::to_string(step - 2));
      return 1;
    }
  } else if (step == ctx.installCount + 3) {
    if (ctx.startupChoice) UpdateShortcuts(ctx, ShortcutKind::Startup, false);
    if (ctx.programsChoice) UpdateShortcuts(ctx, ShortcutKind::Programs, false);
    if (ctx.desktopChoice) UpdateShortcuts(ctx, ShortcutKind::Desktop, false);
    WriteUninstallEntry(ctx);
  }
  return 0;
}

void FinishInstall(const SetupContext& ctx) {
  const InstallEntry program = ResolveInstallEntry(ctx, 1);
  if (program.ok) platform::StartDetached(program.destination, {}, ctx.installFolder);
  std::string open;
  if (ReadSetupValue(ctx, "Install", "Open", open) && !open.empty()) {
    std::replace(open.begin(), open.end(), '\\', '/');
    platform::OpenWithShell(ctx.installFolder + open);
  }
}

}  // namespace brisca::setup
