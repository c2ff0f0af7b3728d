#pragma once

// Removal of an installation: the request run in the install folder and the
// removal run from the system folder.

#include <string>

#include "setup/setup_file.h"

namespace brisca::setup {

// The request run: asks for confirmation, copies the program into the system
// folder and starts that copy with "x" and the program's own path. False when
// the user cancelled or the copy could not be started (reported).
bool RequestRemoval(const SetupContext& ctx);

// Deletes the file at `path` when something is there; a failure is reported
// and returns false. A symbolic link is deleted itself, never its target.
bool DeleteIfPresent(const std::string& path);

// Deletes what is left in `folder` (with trailing "/"), asking before every
// file; help index files ("*.gid") go without asking. Never follows a symbolic
// link (a link is offered for deletion like a file) and refuses to walk the
// root, the home folder or a base folder. Every folder that ends up empty is
// removed; only the folders holding what the user kept stay. Cancel stops the
// whole walk. False when anything stays.
bool DeleteFolderTree(const SetupContext& ctx, const std::string& folder);

// The Reg keys, the installed entries N ... 1, 0, -1, the rest of the install
// folder, the uninstall entry and the shortcuts. Stops at once, leaving the
// rest for a later run, when entry 1 (the main program) cannot be deleted.
bool RunUninstall(const SetupContext& ctx);

// The text the removal window shows at the end.
std::string RemovalOutcome(const SetupContext& ctx, bool success);

// Has the removal program's own file deleted; falls back to the start-up
// rename file in the Windows folder when that is refused.
void ScheduleSelfDelete(const std::string& path);

}  // namespace brisca::setup
