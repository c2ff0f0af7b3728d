#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace brisca::platform {

// How far a replacement must have gone before it counts as done.
enum class Durability {
  // On the disk: survives a power cut (the user's data).
  Disk,
  // Renamed into place without waiting for the disk: a killed program still
  // leaves the old or the new content, and the write costs no disk flush
  // (what is on screen, rewritten at every page shown).
  Rename,
};

// Replaces `file` with `bytes` so that at every instant the file holds either
// its old or its new content: a temporary file beside it is written, flushed
// to disk (with Durability::Disk) and renamed over it. False (and the file
// unchanged) on any failure.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         Durability durability = Durability::Disk);

// Writes all of `bytes` to the open file `fd`, going on after short writes and
// interrupted calls. False on the first failing write. It calls nothing but
// write(), so a child process may use it between fork and exec.
bool WriteAll(int fd, std::string_view bytes);

// Creates or truncates `file` (mode 0644 less the umask for a new file) and
// writes `bytes` into it, in place. False when it could not be opened, written
// or closed.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);

// Writes `bytes` over the start of `file` (creating it as WriteWholeFile does)
// and then cuts the file to their length, so the file is never opened empty.
// False when it could not be opened, written, cut or closed.
bool OverwriteFile(const std::filesystem::path& file, std::string_view bytes);

// True when a new file can be created in `folder` (a probe file, removed
// again). Mode bits do not tell: root passes them, and a read-only mount or an
// ACL refuses writes they allow.
bool CanWriteInto(const std::filesystem::path& folder);

// Files read whole are refused beyond this size unless the caller says less.
inline constexpr std::size_t kMaxWholeFileBytes = std::size_t{16} << 20;

// Reads a whole file as bytes. False (and `bytes` empty) when it cannot be
// opened, is not a regular file (a folder, a FIFO, a device: those could block
// or never end) or holds more than `maxBytes` bytes.
bool ReadWholeFile(const std::filesystem::path& file, std::string& bytes,
                   std::size_t maxBytes = kMaxWholeFileBytes);

}  // namespace brisca::platform
