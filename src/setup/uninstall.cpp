#include "setup/uninstall.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/cp932.h"
#include "platform/delayed_delete.h"
#include "platform/known_folders.h"
#include "platform/message_port.h"
#include "platform/profile_file.h"
#include "platform/registry_store.h"
#include "platform/shell_open.h"
#include "setup/folders.h"
#include "setup/install.h"

namespace brisca::setup {
namespace {

namespace fs = std::filesystem;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::RegRoot;

constexpr std::size_t kEntryBuffer = 260;

struct RootName {
  std::string_view name;
  RegRoot root;
};
constexpr RootName kRoots[] = {{"HKEY_CURRENT_USER", RegRoot::CurrentUser},
                               {"HKEY_LOCAL_MACHINE", RegRoot::LocalMachine},
                               {"HKEY_CLASSES_ROOT", RegRoot::ClassesRoot}};

void ShowDeleteFailure(const std::string& path) {
  platform::ShowMessage(path + "の削除に失敗しました。このファイルをスキップして処理を続行します。",
                        "", MsgIcon::Error);
}

// Deletes a file the installation made and says so in the log.
bool DeleteLogged(const SetupContext& ctx, const std::string& path) {
  std::error_code ec;
  const bool present = fs::exists(fs::symlink_status(path, ec));
  const bool deleted = DeleteIfPresent(path);
  if (present || !deleted) Log(ctx, "file", deleted ? "deleted" : "FAILED", path);
  return deleted;
}

// Removes `folder` when it is empty, and the folder around it when that is
// brisca's own folder and empty as well.
void RemoveEmptyFolderChain(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_empty(folder, ec) || ec) return;
  fs::remove(folder, ec);
  const fs::path parent = folder.parent_path();
  if (parent.filename() == "brisca" && fs::is_empty(parent, ec) && !ec) fs::remove(parent, ec);
}

void DeleteRegKeys(const SetupContext& ctx) {
  for (int i = 1;; ++i) {
    const std::string value = platform::ReadProfileString(ctx.SetupFilePath(), "Reg",
                                                          std::to_string(i), "", kEntryBuffer);
    if (value.empty()) break;
    bool done = false;
    for (const auto& root : kRoots) {
      if (value.compare(0, root.name.size(), root.name) != 0) continue;
      // One separator follows the root name and is skipped unseen. A value
      // that names only the root would delete the whole root: refused.
      if (value.size() > root.name.size() + 1) {
        const bool deleted =
            platform::RegDeleteKey(root.root, std::string_view(value).substr(root.name.size() + 1));
        Log(ctx, "registry", deleted ? "deleted" : "FAILED", platform::Cp932ToUtf8(value).text);
        done = true;
      }
      break;
    }
    if (!done) {
      Log(ctx, "registry", "FAILED", platform::Cp932ToUtf8(value).text,
          "[Reg] " + std::to_string(i));
      platform::ShowMessage("Regセクションがおかしいです。", "", MsgIcon::Error);
    }
  }
}

// True when the folder holding `path` lies inside `base`, links resolved: a
// link planted in the install folder cannot make removal delete elsewhere.
bool LiesInside(const std::string& path, const std::string& base) {
  std::error_code ec;
  const auto parent = fs::weakly_canonical(fs::path(path).parent_path(), ec);
  if (ec) return false;
  const auto root = fs::weakly_canonical(fs::path(base), ec);
  if (ec) return false;
  auto rel = parent.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

bool IsHelpIndex(const std::string& name) {
  const auto dot = name.find('.');
  if (dot == std::string::npos) return false;
  std::string rest = name.substr(dot + 1);
  std::transform(rest.begin(), rest.end(), rest.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return rest == "gid";
}

// How the walk of one folder ended: everything went, something stays (the
// walk of the folders around it goes on), or the user cancelled (the whole
// walk stops where it is).
enum class Walk { Removed, Kept, Cancelled };

Walk WalkFolder(const SetupContext& ctx, const std::string& folder) {
  bool result = true;
  // A subfolder that stays holds what the user kept: this folder stays with
  // it, without a second message for the same kept file.
  bool holdsKept = false;
  std::error_code ec;
  std::vector<fs::directory_entry> items;
  for (const auto& item : fs::directory_iterator(folder, ec)) items.push_back(item);
  // A stable order, so the questions come in the order the user sees in a
  // file manager.
  std::sort(items.begin(), items.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& item : items) {
    const std::string name = item.path().filename().string();
    const auto status = item.symlink_status(ec);
    if (fs::is_directory(status)) {
      const Walk sub = WalkFolder(ctx, folder + name + "/");
      if (sub == Walk::Cancelled) return Walk::Cancelled;
      if (sub == Walk::Kept) holdsKept = true;
      continue;
    }
    if (IsHelpIndex(name) && !fs::is_symlink(status)) {
      DeleteLogged(ctx, folder + name);
      continue;
    }
    const auto answer =
        platform::ShowMessage(folder + name + " - このファイルを削除してもいいですか？", ctx.title,
                              MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgResult::Cancel) {
      Log(ctx, "file", "kept", folder + name, "取り消し");
      return Walk::Cancelled;
    }
    if (answer != MsgResult::Yes) {
      Log(ctx, "file", "kept", folder + name);
    } else if (!DeleteLogged(ctx, folder + name)) {
      result = false;
    }
  }
  if (holdsKept) return Walk::Kept;
  const std::string self = folder.substr(0, folder.size() - 1);
  if (fs::exists(fs::symlink_status(self, ec))) {
    fs::remove(self, ec);
    if (ec || fs::exists(fs::symlink_status(self, ec))) {
      platform::ShowMessage(self + "/ - ディレクトリの削除に失敗しました", "", MsgIcon::Error);
      result = false;
    }
  }
  return result ? Walk::Removed : Walk::Kept;
}

}  // namespace

bool RequestRemoval(const SetupContext& ctx) {
  const std::string title(kWindowTitle);
  if (platform::ShowMessage(
          title + "を削除します。まだ起動している場合は、終了してからOKボタンを押してください。",
          title, MsgIcon::Information, MsgButtons::OkCancel) != MsgResult::Ok) {
    return false;
  }
  const fs::path system = platform::SystemFolder();
  const fs::path copy = system / ctx.ownFileName;
  std::error_code ec;
  fs::create_directories(system, ec);
  fs::remove(copy, ec);
  fs::copy_file(ctx.ProgramPath(), copy, fs::copy_options::overwrite_existing, ec);
  if (ec || !platform::StartDetached(copy, {"x", ctx.ProgramPath()}, system)) {
    platform::ShowMessage(
        "アンインストール用プログラムの起動に失敗しました。手動で削除してください。", "",
        MsgIcon::Error);
    return false;
  }
  return true;
}

bool DeleteIfPresent(const std::string& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return true;
  if (fs::is_directory(status) || !fs::remove(path, ec)) {
    ShowDeleteFailure(path);
    return false;
  }
  return true;
}

bool DeleteFolderTree(const SetupContext& ctx, const std::string& folder) {
  std::error_code ec;
  const auto status = fs::symlink_status(folder.substr(0, folder.size() - 1), ec);
  if (IsProtectedFolder(folder) || fs::is_symlink(status)) {
    platform::ShowMessage(folder + " - このフォルダは削除の対象にできません。", "", MsgIcon::Error);
    return false;
  }
  if (!fs::exists(status)) return true;
  return WalkFolder(ctx, folder) == Walk::Removed;
}

bool RunUninstall(const SetupContext& ctx) {
  // Linux lets a running program's file go, so the running viewer is looked
  // for before anything is touched: its settings and books stay as they are
  // until the user closes it and starts the removal again.
  const InstallEntry program = ResolveInstallEntry(ctx, 1);
  if (program.ok && platform::IsRunningProgram(program.destination)) {
    Log(ctx, "file", "FAILED", program.destination, "実行中");
    ShowDeleteFailure(program.destination);
    platform::ShowMessage(program.destination + " の削除に失敗しました。" + ctx.title +
                              "を終了して、もう一度アンインストールをやり直してください。",
                          "", MsgIcon::Error);
    return false;
  }

  bool result = true;
  DeleteRegKeys(ctx);

  for (int n = ctx.installCount; n >= -1; --n) {
    const InstallEntry entry = ResolveInstallEntry(ctx, n);
    if (!entry.ok || !entry.deletable) continue;
    if (!LiesInside(entry.destination, entry.base)) {
      Log(ctx, "file", "FAILED", entry.destination, "インストール先の外");
      platform::ShowMessage(entry.destination + " - インストール先の外にあるため削除しません。", "",
                            MsgIcon::Error);
      result = false;
      continue;
    }
    if (DeleteLogged(ctx, entry.destination)) continue;
    result = false;
    if (n == 1) {
      platform::ShowMessage(entry.destination + " の削除に失敗しました。" + ctx.title +
                                "を終了して、もう一度アンインストールをやり直してください。",
                            "", MsgIcon::Error);
      return false;
    }
  }

  if (!DeleteFolderTree(ctx, ctx.installFolder)) result = false;
  platform::RegDeleteKey(RegRoot::LocalMachine, ctx.UninstallKey());
  Log(ctx, "registry", "deleted",
      "HKEY_LOCAL_MACHINE\\" + platform::Cp932ToUtf8(ctx.UninstallKey()).text);
  UpdateShortcuts(ctx, ShortcutKind::Programs, true);
  UpdateShortcuts(ctx, ShortcutKind::Desktop, true);
  UpdateShortcuts(ctx, ShortcutKind::Startup, true);
  // With the last key gone, the store's files and folders go too.
  platform::RegRemoveEmptyRoots();
  RemoveEmptyFolderChain(platform::RegistryDir());
  return result;
}

std::string RemovalOutcome(const SetupContext& ctx, bool success) {
  return success ? ctx.title + "のアンインストールが完了しました。"
                 : ctx.installFolder + " にはまだファイルが残っています。後で削除してください。";
}

void ScheduleSelfDelete(const std::string& path) {
  if (platform::DeleteAtRestart(path)) {
    // The request run made the system folder (and the folders around it) to
    // hold this copy; with the copy gone they go too, when nothing else is in
    // them.
    RemoveEmptyFolderChain(platform::SystemFolder());
    RemoveEmptyFolderChain(platform::WindowsFolder());
    return;
  }
  platform::AppendRenameEntry(platform::WindowsFolder() / "WININIT.INI", path);
}

}  // namespace brisca::setup
