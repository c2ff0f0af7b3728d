/*
 * Builds the text of a freedesktop launcher file from a DesktopEntry and writes it to disk.
 * FormatDesktopEntry joins the target and the arguments into one Exec value, quoting each word
 * with QuoteExecWord, then escapes every value with EscapeValue. WriteDesktopEntry removes a
 * symbolic link at the path, writes the text atomically and adds the owner's execute bit.
 * SplitArguments is a separate helper that turns a command-line text into the words an entry's
 * arguments hold.
 */
#include "platform/desktop_entry.h"

#include <system_error>

#include "platform/atomic_file.h"

namespace brisca::platform {

// A quote flips the quoted state and counts as starting a word, so `""` yields one empty word.
// Example: `a "b c"d` gives "a" and "b cd". A quote left open runs to the end of the text.
std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string QuoteExecWord(std::string_view word) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string doubledPercent;
  for (char c : word) {
    doubledPercent += c;
    if (c == '%') doubledPercent += '%';
  }
  // A word with no reserved character is returned bare, with only '%' doubled ("50%" becomes
  // "50%%"). An empty word is always quoted as `""`, so it still counts as a word.
  if (!word.empty() && word.find_first_of(kReserved) == std::string_view::npos) {
    return doubledPercent;
  }
  std::string quoted = "\"";
  for (char c : doubledPercent) {
    // Inside the double quotes only these four characters get a backslash, so "a b$" becomes "a
    // b\$" in quotes.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string EscapeValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == ' ' && i == 0) {
      out += "\\s";
    } else {
      out += c;
    }
  }
  return out;
}

std::string FormatDesktopEntry(const DesktopEntry& entry) {
  // The Exec value is quoted word by word first and escaped as a string value
  // afterwards, which is the order in which readers undo the two layers.
  std::string exec = QuoteExecWord(entry.target.string());
  for (const auto& argument : entry.arguments) exec += " " + QuoteExecWord(argument);
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EscapeValue(entry.name) + "\n";
  if (!entry.comment.empty()) text += "Comment=" + EscapeValue(entry.comment) + "\n";
  text += "Exec=" + EscapeValue(exec) + "\n";
  if (!entry.workDir.empty()) text += "Path=" + EscapeValue(entry.workDir.string()) + "\n";
  if (!entry.icon.empty()) text += "Icon=" + EscapeValue(entry.icon.string()) + "\n";
  text += "Terminal=false\n";
  return text;
}

bool WriteDesktopEntry(const std::filesystem::path& file, const DesktopEntry& entry) {
  // A symbolic link planted under the shortcut's name is removed first, so the
  // write can never land in whatever file the link points at.
  std::error_code ec;
  // symlink_status looks at the link itself rather than its target. The same ec is reused by every
  // call, and permissions clears it on success, so only that last call decides the result.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
    std::filesystem::remove(file, ec);
  }
  if (!WriteFileAtomically(file, FormatDesktopEntry(entry))) return false;
  // Adding owner_exec keeps whatever other permission bits the written file already has.
  std::filesystem::permissions(file, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add, ec);
  return !ec;
}

}  // namespace brisca::platform
