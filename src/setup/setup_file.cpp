/*
 * Reads the install description from the profile-style setup file beside the program. CP932 values
 * are converted to UTF-8 with backslashes turned into slashes, and the results fill the
 * SetupContext. ReadSetupFile must run first: it sets the title and the install folder, which may
 * be replaced by an earlier installation's folder taken from the registry. It also counts the
 * Install and Group entries that ResolveInstallEntry and ReadGroupEntry later read by index. Each
 * name is checked to stay inside its base folder. A refused or unreadable entry is reported
 * through the message port and returned without its ok flag set.
 */
#include "setup/setup_file.h"

#include <algorithm>
#include <string>

#include "platform/cp932.h"
#include "platform/known_folders.h"
#include "platform/message_port.h"
#include "platform/profile_file.h"
#include "platform/registry_store.h"

namespace brisca::setup {
namespace {

using platform::MsgIcon;

constexpr std::size_t kNameBuffer = 100;
constexpr std::size_t kEntryBuffer = 260;

std::string WithSlashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Makes sure the folder ends in "/": "/opt/app" becomes "/opt/app/", and an empty path becomes
// "/".
std::string Folder(const std::filesystem::path& p) {
  std::string text = p.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

// The folder of an earlier installation, taken from its uninstall command: the
// quoted (or first blank-ended) program path cut after its last "/". Empty
// when the command names no absolute path.
std::string EarlierInstallFolder(const std::string& command) {
  // For a command of the form "\"/opt/app/SETUP.EXE\" /x", the quote is dropped, `end` is set at
  // the closing quote, and everything after the last "/" before it is cut, leaving "/opt/app/". An
  // unquoted command with no blank is not cut at all, so it ends in the file name and yields
  // empty.
  std::string text = command;
  std::size_t end;
  if (!text.empty() && text.front() == '"') {
    text.erase(0, 1);
    end = text.find('"');
  } else {
    end = text.find(' ');
  }
  if (end != std::string::npos) {
    const auto slash = text.rfind('/', end);
    if (slash != std::string::npos) text.erase(slash + 1);
  }
  if (text.empty() || text.front() != '/' || text.back() != '/') return {};
  return text;
}

// True when the Keep section's numbered list (1=, 2=, ... up to the first
// missing or empty key) names install entry `index`.
bool IsKeptEntry(const SetupContext& ctx, int index) {
  // The file is read again for each key. With Keep 1=3 and 2=7, entries 3 and 7 are kept, and the
  // search stops at the missing 3=.
  const std::string wanted = std::to_string(index);
  for (int i = 1;; ++i) {
    const std::string value = platform::ReadProfileString(ctx.SetupFilePath(), "Keep",
                                                          std::to_string(i), "", kEntryBuffer);
    if (value.empty()) return false;
    if (value == wanted) return true;
  }
}

// An entry whose bytes are not CP932 cannot name a file: it is refused rather
// than copied under a half-converted name.
void ShowUnreadableName(std::string_view section, int index) {
  platform::ShowMessage("設定ファイルの [" + std::string(section) + "] " + std::to_string(index) +
                            "= の名前は Shift-JIS として読めないため使用できません。",
                        "", MsgIcon::Error);
}

}  // namespace

// Only the first character after an optional leading "/" picks the mode. "R" or "r" requests
// removal. A lowercase "x" is a removal run whose program path starts two characters later: "/x
// /opt/app/SETUP.EXE" gives "/opt/app/SETUP.EXE". Anything else leaves `line` as it was
// constructed.
CommandLine ParseCommandLine(std::string_view args) {
  CommandLine line;
  if (!args.empty() && args.front() == '/') args.remove_prefix(1);
  if (args.empty()) return line;
  if (args.front() == 'R' || args.front() == 'r') {
    line.mode = SetupMode::RemovalRequest;
  } else if (args.front() == 'x') {
    line.mode = SetupMode::RemovalRun;
    if (args.size() > 2) line.programPath = std::string(args.substr(2));
  }
  return line;
}

// "SETUP.EXE" becomes "SETUP.INF", keeping the dot. A name with no dot four characters from its
// end, such as "setup", becomes "setup.INF".
std::string SetupFileNameFor(std::string_view programFileName) {
  const std::string name(programFileName);
  if (name.size() >= 4 && name[name.size() - 4] == '.') {
    return name.substr(0, name.size() - 3) + "INF";
  }
  return name + ".INF";
}

std::string SetupContext::UninstallKey() const {
  return std::string(kUninstallKeyPrefix) + folderNameCp932;
}

// The kind is padded to column 10 and the outcome to column 20, always leaving at least one blank.
// Kind "Copy" gets six blanks, so outcome "OK" starts at column 10 and is followed by eight more
// blanks.
void Log(const SetupContext& ctx, std::string_view kind, std::string_view outcome,
         const std::string& item, const std::string& detail) {
  if (!ctx.log) return;
  // Columns line up so a log reads as a table.
  std::string line(kind);
  line.resize(std::max<std::size_t>(line.size() + 1, 10), ' ');
  line += outcome;
  line.resize(std::max<std::size_t>(line.size() + 1, 20), ' ');
  line += item;
  if (!detail.empty()) line += " (" + detail + ")";
  ctx.log(line);
}

// "/opt/app/SETUP.EXE" gives setupFolder "/opt/app/" and ownFileName "SETUP.EXE". A bare name gets
// the folder "./".
SetupContext MakeContext(const std::string& programPath) {
  SetupContext ctx;
  const auto slash = programPath.rfind('/');
  ctx.setupFolder = slash == std::string::npos ? "./" : programPath.substr(0, slash + 1);
  ctx.ownFileName = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
  ctx.setupFileName = SetupFileNameFor(ctx.ownFileName);
  return ctx;
}

// When the conversion fails, `utf8` is emptied and false is returned, so callers can refuse the
// value instead of using a half-converted one.
bool ReadSetupValue(const SetupContext& ctx, std::string_view section, std::string_view key,
                    std::string& utf8, std::size_t bufferSize) {
  const std::string raw =
      platform::ReadProfileString(ctx.SetupFilePath(), section, key, "", bufferSize);
  auto converted = platform::Cp932ToUtf8(raw);
  utf8 = converted.ok ? std::move(converted.text) : std::string();
  return converted.ok;
}

// Splits the name at each "/" and rejects any ".." segment. The <= bound also checks the empty
// piece after a trailing slash. "a/../b" and "/a" are refused, "a/b" is accepted, and "" is
// refused.
bool StaysInside(std::string_view relative) {
  if (relative.empty() || relative.front() == '/') return false;
  std::size_t pos = 0;
  while (pos <= relative.size()) {
    auto end = relative.find('/', pos);
    if (end == std::string_view::npos) end = relative.size();
    if (relative.substr(pos, end - pos) == "..") return false;
    pos = end + 1;
  }
  return true;
}

// True when the last segment is ".", as in "sub/.". Also true when the whole name holds nothing
// but dots and slashes with no "..", as with "" or "./".
bool NamesAFolder(std::string_view relative) {
  const auto slash = relative.rfind('/');
  if (relative.substr(slash == std::string_view::npos ? 0 : slash + 1) == ".") return true;
  return relative.find_first_not_of("./") == std::string_view::npos &&
         relative.find("..") == std::string_view::npos;
}

void ShowOutsideRefusal(std::string_view name) {
  platform::ShowMessage(
      std::string(name) + " - 「..」や「/」で始まる名前はフォルダの外を指すため使用できません。",
      "", MsgIcon::Error);
}

bool ReadSetupFile(SetupContext& ctx) {
  const auto file = ctx.SetupFilePath();
  ctx.titleCp932 = platform::ReadProfileString(file, "Install", "Title", "", kNameBuffer);
  std::string folder = platform::ReadProfileString(file, "Install", "Folder", "", kNameBuffer);
  auto title = platform::Cp932ToUtf8(ctx.titleCp932);
  // A Folder value that starts with a backslash is placed under the drive root instead of the
  // install base folder, with the backslash removed.
  if (!folder.empty() && folder.front() == '\\') {
    folder.erase(0, 1);
    ctx.folderNameCp932 = folder;
    ctx.installFolder = Folder(platform::DriveRootFolder());
  } else {
    ctx.folderNameCp932 = folder;
    ctx.installFolder = Folder(platform::InstallBaseFolder());
  }
  auto folderName = platform::Cp932ToUtf8(ctx.folderNameCp932);
  // The title and the folder must both be present and valid CP932; otherwise the whole file counts
  // as broken.
  if (ctx.titleCp932.empty() || ctx.folderNameCp932.empty() || !title.ok || !folderName.ok) {
    platform::ShowMessage(std::string(kBrokenSetupFile), "", MsgIcon::Error);
    return false;
  }
  ctx.title = title.text;
  ctx.folderName = WithSlashes(folderName.text);
  // The folder name also becomes part of the path that removal walks, so it
  // may not lead out of the base folder.
  if (!StaysInside(ctx.folderName)) {
    ShowOutsideRefusal(ctx.folderName);
    return false;
  }
  // Base "/base/" and folder "Brisca" give "/base/Brisca/".
  ctx.installFolder += ctx.folderName;
  if (ctx.installFolder.back() != '/') ctx.installFolder += '/';

  // When an uninstall entry is already registered under this folder name, its program's folder
  // replaces the one just built, so a reinstall goes where the earlier copy is.
  if (auto command = platform::RegReadString(platform::RegRoot::LocalMachine, ctx.UninstallKey(),
                                             "UninstallString")) {
    // The value is cut to kEntryBuffer - 1 = 259 bytes before it is converted.
    auto converted = platform::Cp932ToUtf8(command->substr(0, kEntryBuffer - 1));
    if (converted.ok) {
      auto earlier = EarlierInstallFolder(converted.text);
      if (!earlier.empty()) ctx.installFolder = earlier;
    }
  }

  std::string icon;
  // An unreadable Icon leaves iconName as it was. An icon path that leads outside the folder sets
  // it empty.
  if (ReadSetupValue(ctx, "Install", "Icon", icon, kEntryBuffer)) {
    icon = WithSlashes(icon);
    ctx.iconName = StaysInside(icon) ? icon : std::string();
  }

  ctx.installCount = 0;
  // Counts 1=, 2=, ... up to the first empty value, so a gap ends the list: keys 1, 2 and 4 give a
  // count of 2.
  while (!platform::ReadProfileString(file, "Install", std::to_string(ctx.installCount + 1), "",
                                      kEntryBuffer)
              .empty()) {
    ++ctx.installCount;
  }
  ctx.groupCount = 0;
  for (;;) {
    const auto value = platform::ReadProfileString(
        file, "Group", std::to_string(ctx.groupCount + 1), "", kEntryBuffer);
    // Group entries also stop at the first value that has no comma.
    if (value.empty() || !platform::Contains(value, ",")) break;
    ++ctx.groupCount;
  }
  return true;
}

// Index -1 is the running program and 0 is the setup file, both copied under their own names.
// Indexes 1 and up read "source[,destination[,arguments]]" from the Install section. Without a
// destination, the source name is placed under the install folder.
InstallEntry ResolveInstallEntry(const SetupContext& ctx, int index) {
  InstallEntry entry;
  std::string value;
  if (index == -1) {
    value = ctx.ownFileName;
  } else if (index == 0) {
    value = ctx.setupFileName;
  } else if (!ReadSetupValue(ctx, "Install", std::to_string(index), value, kEntryBuffer)) {
    ShowUnreadableName("Install", index);
    return entry;
  }
  if (value.empty()) return entry;

  // UTF-8 never holds a "," inside a character, so the first comma found here
  // is the first comma of the CP932 value.
  const auto comma = value.find(',');
  entry.source = WithSlashes(value.substr(0, comma));
  std::string relative = entry.source;
  entry.base = ctx.installFolder;
  if (comma != std::string::npos) {
    std::string destination = value.substr(comma + 1);
    if (const auto second = destination.find(','); second != std::string::npos) {
      entry.arguments = destination.substr(second + 1);
      destination.erase(second);
    }
    // "W!" or "w!" selects the Windows folder and marks the file deletable. Any other character
    // before "!" selects the system folder, whose files are not deletable. "S!X.DLL" gives the
    // system folder plus "X.DLL".
    if (destination.size() >= 2 && destination[1] == '!') {
      const bool windows = destination[0] == 'W' || destination[0] == 'w';
      entry.baseKind = windows ? EntryBase::Windows : EntryBase::System;
      entry.base = Folder(windows ? platform::WindowsFolder() : platform::SystemFolder());
      entry.deletable = windows;
      relative = destination.substr(2);
    } else {
      relative = destination;
    }
    relative = WithSlashes(relative);
  }
  // An entry names a file: one that names a folder with "." (the install
  // folder itself, say) would make installation and removal act on the folder.
  if (!StaysInside(entry.source) || !StaysInside(relative) || NamesAFolder(entry.source) ||
      NamesAFolder(relative)) {
    ShowOutsideRefusal(value);
    return entry;
  }
  entry.destination = entry.base + relative;
  // Only numbered entries can be kept; entries -1 and 0 never are.
  entry.keep = index >= 1 && IsKeptEntry(ctx, index);
  entry.ok = true;
  return entry;
}

// A group value is "name,target[,arguments]". The name must be a plain file name, and the target
// is relative to the install folder: "Brisca,APP.EXE" gives installFolder + "APP.EXE". A value
// with no comma returns an entry that is not ok, without any message.
GroupEntry ReadGroupEntry(const SetupContext& ctx, int index) {
  GroupEntry entry;
  std::string value;
  if (!ReadSetupValue(ctx, "Group", std::to_string(index), value, kEntryBuffer)) {
    ShowUnreadableName("Group", index);
    return entry;
  }
  const auto comma = value.find(',');
  if (comma == std::string::npos) return entry;
  entry.name = value.substr(0, comma);
  std::string target = value.substr(comma + 1);
  if (const auto second = target.find(','); second != std::string::npos) {
    entry.arguments = target.substr(second + 1);
    target.erase(second);
  }
  target = WithSlashes(target);
  // The name becomes a file name inside the group folder.
  const bool plainName = !entry.name.empty() && entry.name != "." && entry.name != ".." &&
                         entry.name.find_first_of("/\\") == std::string::npos;
  if (!plainName || !StaysInside(target)) {
    ShowOutsideRefusal(value);
    return entry;
  }
  entry.target = ctx.installFolder + target;
  entry.ok = true;
  return entry;
}

}  // namespace brisca::setup
