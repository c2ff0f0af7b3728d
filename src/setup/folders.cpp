/*
 * Checks and prepares install folders and reports each refusal through the message port.
 * CheckInstallFolder completes the typed text and normalises it. It then tests, in order, for the
 * root or home folder, for an absolute path, for CP932, for a folder that can be created or
 * written into, and for free space. Only after all of these pass does it store the folder.
 * CreateFolderPath builds absolute paths one level at a time through CreateFolderLevel.
 * IsProtectedFolder keeps the removal away from folders that hold the home folder or match a known
 * folder.
 */
#include "setup/folders.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/known_folders.h"
#include "platform/message_port.h"

namespace brisca::setup {
namespace {

namespace fs = std::filesystem;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

constexpr std::string_view kRootRefused = "ルートディレクトリにはインストールできません。";
constexpr std::string_view kNeedAbsolute =
    "「/opt/Soft」のように、ドライブ名も含めた正しいパス名を指定してください。";

std::string WithTrailingSlash(std::string text) {
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

// Walks up to the nearest existing ancestor because statvfs needs a path that exists; a folder
// still to be created reports the space of the disk it would go on.
std::uint64_t FreeBytesNear(const std::string& folder) {
  std::error_code ec;
  fs::path probe = folder;
  while (!probe.empty() && !fs::exists(probe, ec)) {
    if (probe == probe.parent_path()) break;
    probe = probe.parent_path();
  }
  struct statvfs info {};
  // Returns 0 when no ancestor could be queried, which CheckInstallFolder treats as low space and
  // asks about.
  if (probe.empty() || statvfs(probe.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// "~" and "~/..." name the home folder, as a shell would read them.
std::string ExpandHome(const std::string& typed) {
  if (typed == "~" || typed.rfind("~/", 0) == 0) {
    // "~/x" becomes the home folder followed by "/x"; other forms such as "~user" are left alone.
    return platform::HomeFolder().string() + typed.substr(1);
  }
  return typed;
}

bool SameFolder(const std::string& a, const fs::path& b) {
  std::error_code ec;
  const auto left = fs::weakly_canonical(fs::path(a), ec);
  const auto right = fs::weakly_canonical(b, ec);
  // Errors of either call are ignored. Both sides get a trailing slash, so "/opt/a" and "/opt/a/"
  // compare equal.
  return fs::path(WithTrailingSlash(left.string())) == fs::path(WithTrailingSlash(right.string()));
}

}  // namespace

bool CanWriteInto(const std::string& folder) { return platform::CanWriteInto(folder); }

bool CreateFolderLevel(const std::string& path) {
  if (path == "/") return true;
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code ec;
  const auto status = fs::status(folder, ec);
  if (fs::exists(status)) {
    if (fs::is_directory(status)) return true;
    platform::ShowMessage(
        path + " - 同じ名前のファイルが既に存在するのでフォルダが作成できません。", "",
        MsgIcon::Error);
    return false;
  }
  // A folder that appeared between the two checks still counts as made.
  if (!fs::create_directory(folder, ec) && !fs::is_directory(folder)) {
    platform::ShowMessage(path + " のフォルダ作成に失敗しました。", "", MsgIcon::Error);
    return false;
  }
  return true;
}

bool CreateFolderPath(const std::string& path) {
  if (path.empty() || path.front() != '/') return CreateFolderLevel(path);
  // Each prefix that ends at a slash is one level: "/opt/a/b/" makes "/opt/", "/opt/a/" and
  // "/opt/a/b/". Text after the last slash is not created.
  for (auto slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (!CreateFolderLevel(path.substr(0, slash + 1))) return false;
  }
  return true;
}

bool CheckInstallFolder(SetupContext& ctx, const std::string& typed) {
  // An empty field would otherwise become the folder name under the root.
  if (typed.find_first_not_of(" \t") == std::string::npos) {
    platform::ShowMessage(std::string(kNeedAbsolute), "", MsgIcon::Error);
    return false;
  }
  std::string folder = WithTrailingSlash(ExpandHome(typed));
  // With folderName "Soft", "/opt" becomes "/opt/Soft/". "/opt/Soft/bin" stays "/opt/Soft/bin/"
  // because it already holds the name somewhere.
  if (folder.find(ctx.folderName) == std::string::npos) folder += ctx.folderName;
  folder = WithTrailingSlash(folder);
  // "." and ".." are settled before the root test, so "/opt/.." cannot slip
  // past it.
  if (folder.front() == '/') folder = WithTrailingSlash(fs::path(folder).lexically_normal());

  if (folder == "/" || SameFolder(folder, platform::HomeFolder())) {
    platform::ShowMessage(std::string(kRootRefused), "", MsgIcon::Error);
    return false;
  }
  if (folder.front() != '/') {
    platform::ShowMessage(std::string(kNeedAbsolute), "", MsgIcon::Error);
    return false;
  }
  // The folder travels in CP932 inside the uninstall entry.
  if (!platform::Utf8ToCp932(folder).ok) {
    platform::ShowMessage(
        folder + " - Shift-JIS で表せない文字を含むフォルダにはインストールできません。", "",
        MsgIcon::Error);
    return false;
  }
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    if (!CreateFolderPath(folder)) return false;
    // Only the last level is removed again; creating it proved that the folder can be made.
    fs::remove(fs::path(folder.substr(0, folder.size() - 1)), ec);
  } else if (!CanWriteInto(folder)) {
    platform::ShowMessage(folder + std::string(kNotWritable), "", MsgIcon::Error);
    return false;
  }

  // ctx.freeSpace, when set, replaces the statvfs query.
  const std::uint64_t tenth = (ctx.freeSpace ? ctx.freeSpace(folder) : FreeBytesNear(folder)) / 10;
  if (tenth < kLowSpaceTenth) {
    // With 50 MiB free, tenth = 5242880, which is under the 10485760 limit; 5242880 / 102 / 1024
    // gives 50 megabytes in the question.
    const auto megabytes = static_cast<unsigned>(tenth / 102 / 1024);
    const std::string question = "指定されたドライブの残り容量が " + std::to_string(megabytes) +
                                 "メガバイトしかありません。かまわずにインストールしますか？";
    if (platform::ShowMessage(question, ctx.title, MsgIcon::Question, MsgButtons::YesNo) !=
        MsgResult::Yes) {
      return false;
    }
  }
  ctx.installFolder = folder;
  return true;
}

bool IsProtectedFolder(const std::string& folder) {
  // Empty or relative paths count as protected, so the removal never walks them.
  if (folder.empty() || folder.front() != '/') return true;
  // A folder that holds the home folder would offer the user's own files.
  std::error_code ec;
  const auto home = fs::weakly_canonical(platform::HomeFolder(), ec);
  const auto walked = fs::weakly_canonical(fs::path(folder), ec);
  const auto rel = home.lexically_relative(walked);
  // rel is "." for the home folder itself and starts with a name, not "..", for any folder above
  // it: "/home" with home "/home/u" gives "u".
  if (!rel.empty() && *rel.begin() != "..") return true;
  for (const auto& protectedFolder :
       {fs::path("/"), platform::HomeFolder(), platform::InstallBaseFolder(),
        platform::DriveRootFolder(), platform::WindowsFolder(), platform::SystemFolder()}) {
    if (SameFolder(folder, protectedFolder)) return true;
  }
  return false;
}

}  // namespace brisca::setup
