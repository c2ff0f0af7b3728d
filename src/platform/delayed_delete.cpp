#include "platform/delayed_delete.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/profile_file.h"

namespace brisca::platform {
namespace {

constexpr std::size_t kSectionLimit = 30000;
constexpr char kEndMark = 0x1A;
constexpr std::string_view kSectionName = "Rename";

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The lines of the first "[Rename]" section, as the profile functions list a
// whole section: trimmed, without blank lines and comments. Every line is kept,
// even when several have the same key "NUL".
std::vector<std::string> RenameSectionLines(const std::string& bytes) {
  std::vector<std::string> lines;
  bool inSection = false;
  bool seen = false;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    auto end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string line = Trim(std::string_view(bytes).substr(pos, end - pos));
    if (!line.empty() && line.back() == '\r') line = Trim(line.substr(0, line.size() - 1));
    pos = end + 1;
    if (!line.empty() && line.back() == kEndMark) line = Trim(line.substr(0, line.size() - 1));
    if (!line.empty() && line.front() == '[') {
      const auto close = line.find(']');
      const std::string name =
          Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      if (inSection) break;
      inSection = !seen && EqualsNoCase(name, kSectionName);
      seen = seen || inSection;
      continue;
    }
    if (inSection && !line.empty() && line.front() != ';') lines.push_back(line);
  }
  return lines;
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

  std::string section = "[Rename]\r\n";
  for (const auto& line : RenameSectionLines(bytes)) {
    section += line + "\r\n";
    if (section.size() > kSectionLimit) return false;
  }
  section += "NUL=" + std::string(path) + "\r\n";

  if (!DeleteProfileSection(renameFile, kSectionName)) return false;

  // Opened for update so that a missing file is not created.
  std::FILE* file = std::fopen(renameFile.c_str(), "r+b");
  if (file == nullptr) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  if (size > 0) {
    ok = std::fseek(file, -1, SEEK_END) == 0;
    const int last = ok ? std::fgetc(file) : EOF;
    ok = ok && std::fseek(file, last == kEndMark ? -1 : 0, SEEK_END) == 0;
  }
  ok = ok && std::fwrite(section.data(), 1, section.size(), file) == section.size();
  ok = (std::fclose(file) == 0) && ok;
  return ok;
}

}  // namespace brisca::platform
