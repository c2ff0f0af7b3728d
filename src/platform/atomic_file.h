#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brisca::platform {

// Replaces `file` with `bytes` so that at every instant the file holds either
// its old or its new content: a temporary file beside it is written, flushed
// to disk and renamed over it. False (and the file unchanged) on any failure.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Reads a whole file as bytes. False when it cannot be opened or is a folder.
bool ReadWholeFile(const std::filesystem::path& file, std::string& bytes);

}  // namespace brisca::platform
