#pragma once

// Getting rid of a program file that is still running.

#include <filesystem>
#include <string_view>

namespace brisca::platform {

// The request to delete `file` when the system next starts. On Linux a running
// program may unlink its own file, so the file is removed at once; true when
// it is gone afterwards.
bool DeleteAtRestart(const std::filesystem::path& file);

// True when a running process executes `file` (the same file, whatever path
// it was started by). On Linux a running program's file can be deleted, so a
// removal asks this first, where Windows would refuse the deletion.
bool IsRunningProgram(const std::filesystem::path& file);

// The start-up rename file fallback: rewrites the "[Rename]" section of
// `renameFile` (a WININIT.INI) so that it holds its earlier lines, in order,
// followed by "NUL=" + `path`, and is the file's last section. The new section
// overwrites a final 0x1A end mark or is appended after the last byte. Nothing
// is written when the file does not exist or the section would grow beyond
// 30,000 bytes. True when the line was added.
bool AppendRenameEntry(const std::filesystem::path& renameFile, std::string_view path);

}  // namespace brisca::platform
