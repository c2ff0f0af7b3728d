#pragma once

// Private profile files (the settings file, the setup file) read and written
// the way the Windows profile functions do it, on CP932 bytes: section and key
// names compared without regard to ASCII letter case, names and values trimmed,
// one pair of surrounding quotes removed on read, CR LF written, and every
// other line of the file kept as it was. Each write replaces the file
// atomically, so a crash never leaves half a settings file behind.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"

namespace brisca::platform {

// The caller's buffer in the Windows functions; values are cut to size - 1.
inline constexpr std::size_t kDefaultProfileBuffer = 270;

// A profile file larger than this, or one that is not a regular file (a FIFO,
// a device), is not read: reads give their defaults and writes fail, leaving
// it alone. Settings files stay far below it; the bound keeps a wrong path
// from costing unbounded memory.
inline constexpr std::size_t kMaxProfileFileBytes = std::size_t{4} << 20;

// The value of `key` in `section`, cut to bufferSize - 1 bytes (never inside a
// double-byte character); `def` with its trailing spaces removed when the file,
// the section or the key is missing.
std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view def,
                              std::size_t bufferSize = kDefaultProfileBuffer);

// The value read as a decimal number (blanks, a sign, digits), as an unsigned
// 32-bit number; `def` when the key is missing.
std::uint32_t ReadProfileInt(const std::filesystem::path& file, std::string_view section,
                             std::string_view key, std::int32_t def);

// Writes `value` under `key`, creating file, section and key as needed; a
// missing value (nullopt) deletes the key (every line of it in the section). False when the file
// could not be written, or when the section, key or value would not read back as given (a line
// break anywhere, ']' in the section name, '=' or a leading '[' or ';' in the key name, a name
// starting or ending in a tab or vertical tab, a section name ending in a lone CP932 lead byte);
// the file is then unchanged.
bool WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::optional<std::string_view> value);

// Deletes a whole section with its keys.
bool DeleteProfileSection(const std::filesystem::path& file, std::string_view section);

// All key names of a section in file order (first section of that name only),
// each name once, spelled as on its first line.
std::vector<std::string> ReadProfileKeys(const std::filesystem::path& file,
                                         std::string_view section);

// A commit of what is on screen (Durability::Rename) may wait until the screen
// is painted. Once a program installs a scheduler, such a commit leaves the
// file's new bytes here instead of writing them: every later read and batch
// of that file in this process sees them at once, and FlushProfileWrites()
// writes them, renamed into place as before. `schedule` is called at each such
// commit to have the flush run soon (the viewer: right after the next paint);
// a durable commit of the file writes the waiting bytes with its own. Without
// a scheduler, the default, nothing waits. Not for use from several threads.
void SetProfileWriteScheduler(std::function<void()> schedule);

// Writes every waiting file. False when one could not be written: its bytes
// then keep waiting, and reads in this process go on seeing them.
bool FlushProfileWrites();

// Several reads and writes on one file with one read and one write. Reads see
// earlier writes of the same batch; Commit() leaves the file exactly as the
// same single writes would have left it.
class ProfileBatch {
 public:
  explicit ProfileBatch(std::filesystem::path file);
  ~ProfileBatch();
  ProfileBatch(const ProfileBatch&) = delete;
  ProfileBatch& operator=(const ProfileBatch&) = delete;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def,
                         std::size_t bufferSize = kDefaultProfileBuffer) const;
  std::uint32_t ReadInt(std::string_view section, std::string_view key, std::int32_t def) const;
  void WriteString(std::string_view section, std::string_view key,
                   std::optional<std::string_view> value);
  void DeleteSection(std::string_view section);
  // All key names of a section in file order, as ReadProfileKeys.
  std::vector<std::string> ReadKeys(std::string_view section) const;

  // Writes the file once if anything changed. False when it could not be
  // written (the file is then unchanged) or when a write of the batch was
  // refused because its section, key or value would not read back as given
  // (a line break, a ']' in a section name, a '=' in a key name).
  // Durability::Rename suits what only records the display (atomic_file.h).
  bool Commit(Durability durability = Durability::Disk);

 private:
  struct Impl;
  Impl* m_impl;
};

}  // namespace brisca::platform
