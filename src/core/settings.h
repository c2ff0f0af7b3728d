#pragma once

// The viewer's small services: the program folder and the files under it, the
// settings file data/brisca.ini, the one registry value and the desktop's
// "open". All are plain functions without state: settings are read afresh at
// every call and every write is seen by the next read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brisca::core {

// Sections and keys of the settings file.
inline constexpr std::string_view kSectionSystem = "system";
inline constexpr std::string_view kKeySize = "size";
inline constexpr std::string_view kSectionHistory = "history";
inline constexpr std::string_view kKeyPage = "page";
inline constexpr std::string_view kKeyNow = "now";
inline constexpr std::string_view kSectionBook = "book";
inline constexpr std::string_view kKeyBookCount = "0";
inline constexpr std::string_view kSectionWindow = "window";

// The value `history`/`page` holds while the book list is on screen.
inline constexpr std::string_view kBookListPage = "top";

// The registry value written when the window comes back from the tray.
inline constexpr std::string_view kRegistryKey = "SOFTWARE\\Corvane Lab\\Brisca";
inline constexpr std::string_view kKeyCodeValue = "KEY_CODE";

// Paths relative to the program folder (UTF-8, "/" separated).
inline constexpr std::string_view kSettingsFile = "data/brisca.ini";
inline constexpr std::string_view kPageFile = "data/temp.htm";
inline constexpr std::string_view kDataFolder = "data";
inline constexpr std::string_view kDefaultBookFile = "data/ミルテ.txt";

// The program folder: the folder of the running program's file.
std::filesystem::path GetModuleDir();
// Program folder + "/" + relative path; a path under "data" leads into the
// data folder that DataFolder chose, which may be the user's own.
std::filesystem::path ModulePath(std::string_view relative);
std::filesystem::path SettingsPath();
std::filesystem::path PageFilePath();

// A settings file argument is used as it is when absolute (or when it holds
// ":\\", as a Windows path would); otherwise it is taken relative to the
// program folder.
std::filesystem::path ResolveSettingsFile(const std::filesystem::path& file);

// Section, key and value are CP932 bytes.
std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view def = {},
                          std::size_t bufferSize = 270);
std::uint32_t ReadIniInt(const std::filesystem::path& file, std::string_view section,
                         std::string_view key, std::int32_t def);
// Writes never throw and never report to the user; the result says whether
// the file now holds the value.
bool WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value);
bool WriteIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::int64_t value);

// Writes a 32-bit value under HKEY_LOCAL_MACHINE, creating the key; false on
// any failure.
bool WriteRegDword(std::string_view keyPath, std::string_view valueName, std::uint32_t value);

// Opens a file or address (UTF-8) with the desktop; false only when it is a
// local file that does not exist.
bool OpenWithShell(const std::string& item);

// Decimal text of the number ("-1", "0", "42").
std::string IntToString(std::int64_t value);
// The number at the start of a text, read as strtol reads it: leading ASCII
// white space, a sign, digits up to the first other byte; no digits give 0.
// Saturates at the limits of the type instead of overflowing.
std::int64_t StringToLong(std::string_view text);

}  // namespace brisca::core
