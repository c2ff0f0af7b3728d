/*
 * Resolves the installer's folders from environment variables, the user-dirs.dirs file and the
 * password database, reading them afresh on every call. AbsoluteEnv accepts only values that start
 * with '/' and normalizes them. WithoutTrailingSlash strips trailing slashes but keeps a lone "/".
 * ConfigHome and DataHome supply the XDG bases that the public folders append to. A process whose
 * effective user id is 0 gets /opt as its install base and / as its drive root.
 */
#include "platform/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace brisca::platform {
namespace {

// An environment variable that holds an absolute path; empty otherwise, as
// the XDG rules ignore relative values.
std::filesystem::path AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  // lexically_normal turns "/a/./b/" into "/a/b/" but keeps the trailing slash, which is why
  // callers still pass the result through WithoutTrailingSlash.
  return std::filesystem::path(value).lexically_normal();
}

std::filesystem::path WithoutTrailingSlash(std::filesystem::path p) {
  std::string text = p.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::filesystem::path ConfigHome() {
  auto dir = AbsoluteEnv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME="/x/" gives "/x"; an unset or relative value gives $HOME/.config.
  return dir.empty() ? HomeFolder() / ".config" : WithoutTrailingSlash(dir);
}

std::filesystem::path DataHome() {
  auto dir = AbsoluteEnv("XDG_DATA_HOME");
  return dir.empty() ? HomeFolder() / ".local/share" : WithoutTrailingSlash(dir);
}

// The XDG_DESKTOP_DIR line of user-dirs.dirs: a quoted value that is either
// absolute or starts with "$HOME/". Empty when the file or the line is missing.
std::filesystem::path DesktopFromUserDirs() {
  std::ifstream in(ConfigHome() / "user-dirs.dirs");
  std::string line;
  std::filesystem::path found;
  // Every valid matching line replaces the previous one, so the last valid line wins. An invalid
  // line is skipped and keeps the earlier result.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string key = "XDG_DESKTOP_DIR=";
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    // Only a value wrapped in double quotes is used. `XDG_DESKTOP_DIR="$HOME/Desk"` gives rest
    // "/Desk" and so $HOME/Desk.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    const std::string home = "$HOME";
    if (value.compare(0, home.size(), home) == 0) {
      const std::string rest = value.substr(home.size());
      // "$HOMEx" is skipped; "$HOME" alone yields the home folder itself.
      if (!rest.empty() && rest.front() != '/') continue;
      found = HomeFolder().string() + rest;
    } else if (!value.empty() && value.front() == '/') {
      // A value that is neither $HOME-based nor absolute is ignored.
      found = value;
    }
  }
  // "$HOME/" gives home plus "/", which is trimmed back to the home folder here.
  return found.empty() ? found : WithoutTrailingSlash(found.lexically_normal());
}

bool IsRoot() { return geteuid() == 0; }

}  // namespace

std::filesystem::path HomeFolder() {
  auto home = AbsoluteEnv("HOME");
  if (!home.empty()) return WithoutTrailingSlash(home);
  // This falls back to the home folder recorded for the real user id, with its trailing slashes
  // removed.
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return WithoutTrailingSlash(pw->pw_dir);
  }
  // "/" is the last resort, when neither HOME nor the password database gives a folder.
  return "/";
}

std::filesystem::path InstallBaseFolder() {
  return IsRoot() ? std::filesystem::path("/opt") : HomeFolder() / ".local/opt";
}

std::filesystem::path DriveRootFolder() {
  return IsRoot() ? std::filesystem::path("/") : HomeFolder();
}

std::filesystem::path ApplicationsFolder() { return DataHome() / "applications"; }

std::filesystem::path UserDataFolder() { return DataHome() / "brisca" / "data"; }

std::filesystem::path DesktopFolder() {
  auto dir = AbsoluteEnv("XDG_DESKTOP_DIR");
  if (!dir.empty()) return WithoutTrailingSlash(dir);
  dir = DesktopFromUserDirs();
  // The environment variable wins over the file, and the file wins over ~/Desktop.
  return dir.empty() ? HomeFolder() / "Desktop" : dir;
}

std::filesystem::path AutostartFolder() { return ConfigHome() / "autostart"; }

std::filesystem::path WindowsFolder() {
  auto dir = AbsoluteEnv("BRISCA_WINDOWS_DIR");
  return dir.empty() ? DataHome() / "brisca/windows" : WithoutTrailingSlash(dir);
}

std::filesystem::path SystemFolder() {
  auto dir = AbsoluteEnv("BRISCA_SYSTEM_DIR");
  // Without its own variable, the system folder follows wherever WindowsFolder resolves, including
  // an override of BRISCA_WINDOWS_DIR.
  return dir.empty() ? WindowsFolder() / "system" : WithoutTrailingSlash(dir);
}

}  // namespace brisca::platform
