#pragma once

// Shortcuts as freedesktop desktop entries (the stand-in for shell links).
// Every text here is UTF-8.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brisca::platform {

struct DesktopEntry {
  std::string name;                    // Name=
  std::filesystem::path target;        // the program, first word of Exec=
  std::vector<std::string> arguments;  // the rest of Exec=, one word each
  std::filesystem::path workDir;       // Path=, empty for none
  std::string comment;                 // Comment=, empty for none
  std::filesystem::path icon;          // Icon=, empty for none
};

// Splits an argument text the way a Windows command line is split: words
// separated by blanks, double quotes group blanks into a word and are removed.
std::vector<std::string> SplitArguments(std::string_view text);

// One word of Exec= quoted by the desktop-entry rules: words holding a
// reserved character are put in double quotes with ", `, $ and \ escaped;
// "%" is doubled so it never reads as a field code.
std::string QuoteExecWord(std::string_view word);

// A string value escaped for a key file (\\, \n, \t, \r, a leading \s).
std::string EscapeValue(std::string_view value);

// The whole file text, "[Desktop Entry]" first, LF line ends.
std::string FormatDesktopEntry(const DesktopEntry& entry);

// Writes the file (replacing one of that name, never writing through a
// symbolic link) and makes it executable for its owner, as desktops ask of
// launchers. False on failure.
bool WriteDesktopEntry(const std::filesystem::path& file, const DesktopEntry& entry);

}  // namespace brisca::platform
