#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace brisca::platform {

// Replaces `file` with `bytes` so that at every instant the file holds either
// its old or its new content: a temporary file beside it is written, flushed
// to disk and renamed over it. False (and the file unchanged) on any failure.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Files read whole are refused beyond this size unless the caller says less.
inline constexpr std::size_t kMaxWholeFileBytes = std::size_t{16} << 20;

// Reads a whole file as bytes. False (and `bytes` empty) when it cannot be
// opened, is not a regular file (a folder, a FIFO, a device: those could block
// or never end) or holds more than `maxBytes` bytes.
bool ReadWholeFile(const std::filesystem::path& file, std::string& bytes,
                   std::size_t maxBytes = kMaxWholeFileBytes);

}  // namespace brisca::platform
