#pragma once

#include <string>

namespace brisca::setup {

// The whole program after Qt is up: reads the setup file beside the program
// (or beside the installed program a removal run names) and installs,
// requests removal or removes, as `args` (the arguments joined by blanks)
// ask. `ownPath` is the running program's file. Returns the exit code.
int RunSetup(const std::string& ownPath, const std::string& args);

}  // namespace brisca::setup
