/*
 * Turns paths relative to the program folder into real paths, sending any path under "data" into
 * the folder DataFolder chose. The settings and registry functions resolve their file argument
 * this way and pass the call to the platform layer, adding nothing else. StringToLong parses a
 * leading integer as strtol would, but saturates instead of overflowing.
 */
#include "core/settings.h"

#include <algorithm>
#include <limits>

#include "core/data_folder.h"
#include "platform/profile_file.h"
#include "platform/program_folder.h"
#include "platform/registry_store.h"
#include "platform/shell_open.h"

namespace brisca::core {
std::filesystem::path GetModuleDir() { return platform::ProgramFolder(); }

std::filesystem::path ModulePath(std::string_view relative) {
  // Callers may still spell a relative path the Windows way.
  std::string rel(relative);
  for (char& c : rel) {
    if (c == '\\') c = '/';
  }
  // The data folder may live in the user's own folder (see DataFolder).
  const std::string_view data = kDataFolder;
  // The prefix must be all of "data" or "data/": for example "database/x" stays under the program
  // folder.
  if (rel.compare(0, data.size(), data) == 0 &&
      (rel.size() == data.size() || rel[data.size()] == '/')) {
    // When rel is exactly "data", size+1 would be past its end and substr would throw; min makes
    // the rest empty, which yields the data folder itself.
    const std::string rest = rel.substr(std::min(rel.size(), data.size() + 1));
    return rest.empty() ? DataFolder().folder : DataFolder().folder / rest;
  }
  return GetModuleDir() / rel;
}

std::filesystem::path SettingsPath() { return ModulePath(kSettingsFile); }
std::filesystem::path PageFilePath() { return ModulePath(kPageFile); }

std::filesystem::path ResolveSettingsFile(const std::filesystem::path& file) {
  if (file.is_absolute() || file.native().find(":\\") != std::string::npos) return file;
  // A relative settings file goes through ModulePath, so "data/brisca.ini" also lands in the
  // chosen data folder.
  return ModulePath(file.native());
}

std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view def, std::size_t bufferSize) {
  return platform::ReadProfileString(ResolveSettingsFile(file), section, key, def, bufferSize);
}

std::uint32_t ReadIniInt(const std::filesystem::path& file, std::string_view section,
                         std::string_view key, std::int32_t def) {
  return platform::ReadProfileInt(ResolveSettingsFile(file), section, key, def);
}

bool WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value) {
  return platform::WriteProfileString(ResolveSettingsFile(file), section, key, value);
}

bool WriteIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::int64_t value) {
  return WriteIniString(file, section, key, IntToString(value));
}

bool WriteRegDword(std::string_view keyPath, std::string_view valueName, std::uint32_t value) {
  return platform::RegWriteDword(platform::RegRoot::LocalMachine, keyPath, valueName, value);
}

bool OpenWithShell(const std::string& item) { return platform::OpenWithShell(item); }

std::string IntToString(std::int64_t value) { return std::to_string(value); }

std::int64_t StringToLong(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The magnitude is gathered as unsigned, so the minimum (one more than the
  // maximum) is reached exactly as strtoll reaches it.
  constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::uint64_t limit = negative ? kMax + 1 : kMax;
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    // This is value*10+digit > limit, rearranged so it cannot wrap. For example, with value
    // 922337203685477580 and a positive sign, digit 7 gives exactly the maximum, while digit 8
    // saturates.
    if (value > (limit - digit) / 10) {
      value = limit;
      break;
    }
    value = value * 10 + digit;
  }
  if (!negative) return static_cast<std::int64_t>(value);
  // The minimum's magnitude does not fit in int64, so it cannot be negated and is returned
  // directly.
  return value == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                           : -static_cast<std::int64_t>(value);
}

}  // namespace brisca::core
