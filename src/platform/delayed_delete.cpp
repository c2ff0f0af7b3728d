#include "platform/delayed_delete.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/cp932.h"

namespace brisca::platform {
namespace {

constexpr std::size_t kSectionLimit = 30000;
constexpr char kEndMark = 0x1A;
constexpr std::string_view kSectionName = "Rename";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The file split as the profile functions split it: at CR LF, LF or a lone CR.
struct Line {
  std::string_view text;
  std::string_view end;
};

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t stop = bytes.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) {
      lines.push_back({bytes.substr(pos), {}});
      break;
    }
    std::size_t next = stop + 1;
    if (bytes[stop] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    lines.push_back({bytes.substr(pos, stop - pos), bytes.substr(stop, next - stop)});
    pos = next;
  }
  return lines;
}

// The name of a section line (as the profile functions read it: up to the
// first real "]"), or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::string_view rest = line.substr(1);
  return Trim(rest.substr(0, Find(rest, "]")));
}

}  // namespace

bool DeleteAtRestart(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return !std::filesystem::exists(std::filesystem::symlink_status(file, ec));
}

bool IsRunningProgram(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  for (const auto& item : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = item.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // Processes of other users or ending meanwhile cannot be looked at.
    std::error_code ignored;
    if (std::filesystem::equivalent(item.path() / "exe", file, ignored)) return true;
  }
  return false;
}

bool AppendRenameEntry(const std::filesystem::path& renameFile, std::string_view path) {
  std::string bytes;
  if (!ReadWholeFile(renameFile, bytes)) return false;
  // The 0x1A that ends the file is overwritten by the section.
  if (!bytes.empty() && bytes.back() == kEndMark) bytes.pop_back();

  // Every "[Rename]" section gives up its entries (trimmed, without blank
  // lines and comments, even several "NUL" keys) to the one new section at
  // the end; the rest of the file stays as it was. With two sections left,
  // the profile functions would read the first and miss the new line.
  std::string kept;
  std::string section = "[Rename]\r\n";
  bool inSection = false;
  for (const Line& line : SplitLines(bytes)) {
    if (const auto name = SectionName(line.text)) {
      inSection = EqualsIgnoringAsciiCase(*name, kSectionName);
      if (inSection) continue;
    } else if (inSection) {
      const std::string_view entry = Trim(line.text);
      if (!entry.empty() && entry.front() != ';') {
        section.append(entry).append("\r\n");
        if (section.size() > kSectionLimit) return false;
        continue;
      }
    }
    kept.append(line.text).append(line.end);
  }
  section.append("NUL=").append(path).append("\r\n");

  // The section starts on a line of its own: a last line without its end, or
  // a CR whose LF the end mark took, would otherwise swallow it.
  if (!kept.empty() && kept.back() == '\r') {
    kept.push_back('\n');
  } else if (!kept.empty() && kept.back() != '\n') {
    kept.append("\r\n");
  }
  return WriteFileAtomically(renameFile, kept + section);
}

}  // namespace brisca::platform
