#pragma once

#include <filesystem>

namespace brisca::platform {

// The folder that holds the running program's file (the directory of
// /proc/self/exe). Every file of the viewer is found under it.
std::filesystem::path ProgramFolder();

// Tests run inside a temporary program folder; an empty path restores the
// real one.
void SetProgramFolderForTesting(const std::filesystem::path& folder);

}  // namespace brisca::platform
