#pragma once

// The setup file beside the `setup` program and the state an installation or
// a removal runs on. Values are read as CP932 and converted to UTF-8 once, at
// the edge; every path in here is a UTF-8 Linux path. Folder paths keep their
// trailing "/" as the setup file's grammar expects.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brisca::setup {

enum class SetupMode { Install, RemovalRequest, RemovalRun };

struct CommandLine {
  SetupMode mode = SetupMode::Install;
  // For a removal run: the installed `setup` that asked for it.
  std::string programPath;
};

// One leading "/" is skipped; then "R"/"r" asks for removal, "x" followed by
// one character and the installed program's path runs it; anything else
// installs. `args` is the program's arguments joined by blanks.
CommandLine ParseCommandLine(std::string_view args);

// "setup" -> "setup.INF", "SETUP.EXE" -> "SETUP.INF": the last three characters
// replaced by "INF" when the name ends in a three-letter extension.
std::string SetupFileNameFor(std::string_view programFileName);

inline constexpr std::string_view kWindowTitle = "ブリスカのインストール";
inline constexpr std::string_view kUninstallKeyPrefix =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

struct SetupContext {
  std::string setupFolder;    // with trailing "/"
  std::string ownFileName;    // the program's file name
  std::string setupFileName;  // SetupFileNameFor(ownFileName)
  std::string title;          // Install/Title (UTF-8)
  std::string titleCp932;     // the same bytes as the setup file holds them
  std::string folderName;     // Install/Folder without a leading "\" (UTF-8)
  std::string folderNameCp932;
  std::string installFolder;  // with trailing "/"
  std::string iconName;       // Install/Icon, relative to the install folder
  int installCount = 0;       // N
  int groupCount = 0;         // M
  // Desktops without a place for launchers would clear this; every freedesktop
  // desktop has one.
  bool newShell = true;
  bool startupChoice = false;
  bool desktopChoice = false;
  bool programsChoice = false;
  // Receives one line for every file, launcher and registry entry made,
  // deleted, kept or failed, and every message shown; unset when nobody keeps
  // a log.
  std::function<void(const std::string& line)> log;
  // Free bytes where `folder` (or its nearest existing parent) lies; tests
  // replace it.
  std::function<std::uint64_t(const std::string& folder)> freeSpace;

  std::string SetupFilePath() const { return setupFolder + setupFileName; }
  std::string ProgramPath() const { return setupFolder + ownFileName; }
  std::string UninstallKey() const;
};

// One line of the log: what kind of thing, what happened to it, which one,
// and why when it failed. Does nothing when the context keeps no log.
void Log(const SetupContext& ctx, std::string_view kind, std::string_view outcome,
         const std::string& item, const std::string& detail = {});

// Splits the program path into setup folder and own file name.
SetupContext MakeContext(const std::string& programPath);

// Reads Title and Folder, proposes the install folder (an earlier
// installation's folder when the uninstall entry names one) and counts the
// entries. Shows the broken-setup-file message and returns false when the
// file, Title or Folder is missing or unreadable.
bool ReadSetupFile(SetupContext& ctx);

// A value of the setup file as UTF-8; nullopt-like empty + false when it
// cannot be converted.
bool ReadSetupValue(const SetupContext& ctx, std::string_view section, std::string_view key,
                    std::string& utf8, std::size_t bufferSize = 260);

enum class EntryBase { Install, Windows, System };

struct InstallEntry {
  bool ok = false;          // false: missing, or refused with a message
  std::string source;       // relative to the setup folder
  std::string destination;  // full path of the copy
  std::string base;         // the folder the destination lies under, "/" at the end
  EntryBase baseKind = EntryBase::Install;
  std::string arguments;  // text after a second comma, for shortcuts
  bool deletable = true;  // false for system-folder destinations
  // Listed in the Keep section: copied only where the destination does not
  // exist yet, so a reinstall leaves the user's own version alone.
  bool keep = false;
};

// Entry -1 is the program itself, 0 the setup file, 1 ... N the Install keys;
// entries whose numbers the Keep section lists are marked `keep`.
// An entry whose source or destination climbs out of its folder (".."), is
// absolute or names a folder by "." is refused with a message naming it.
InstallEntry ResolveInstallEntry(const SetupContext& ctx, int index);

struct GroupEntry {
  bool ok = false;
  std::string name;       // shortcut name
  std::string target;     // install folder + target
  std::string arguments;  // text after the second comma
};

// Group entry `index`; an entry without a comma reads as not ok and shows
// nothing; a name that is not a plain file name or a target that climbs out of
// the install folder is refused with a message.
GroupEntry ReadGroupEntry(const SetupContext& ctx, int index);

// True when `relative` (with "/" separators) has no ".." part and does not start at the root.
bool StaysInside(std::string_view relative);
// True when `relative` names a folder by "." (its last part is ".") or names
// its base folder itself (nothing but "." and "/").
bool NamesAFolder(std::string_view relative);

// The broken-setup-file message and the refusal of a name that climbs out of
// its folder, for the UI's own checks.
inline constexpr std::string_view kBrokenSetupFile =
    "設定ファイルが壊れているか、または見つかりません。";
void ShowOutsideRefusal(std::string_view name);

}  // namespace brisca::setup
