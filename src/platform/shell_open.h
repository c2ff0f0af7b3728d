#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brisca::platform {

// Hands a file or an address (UTF-8) to the desktop's launcher, xdg-open,
// started with the item as its one argument (never through a shell) and not
// waited for. False only when the item is a local file that does not exist
// (a relative path, an absolute path or a file:// address); true otherwise,
// also when the launcher itself fails later. $BRISCA_OPENER, when set, names
// the launcher instead of xdg-open.
bool OpenWithShell(const std::string& item);

// Starts a program with arguments, detached and not waited for, in `workDir`
// when that is not empty. False when it could not be started.
bool StartDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir = {});

}  // namespace brisca::platform
