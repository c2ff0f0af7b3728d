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

// The start-up rename file fallback: rewrites `renameFile` (a WININIT.INI) so
// that it ends with one "[Rename]" section holding the entries of its earlier
// "[Rename]" sections, in order, followed by "NUL=" + `path`. The new section
// overwrites a final 0x1A end mark and always starts on a line of its own; the
// rest of the file stays as it was. Nothing is written when the file does not
// exist or the section would grow beyond 30,000 bytes. True when the line was
// added.
bool AppendRenameEntry(const std::filesystem::path& renameFile, std::string_view path);

}  // namespace brisca::platform
