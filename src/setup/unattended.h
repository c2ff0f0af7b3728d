#pragma once

// Installs and removals without a window, for scripts:
//   setup /S [/D=FOLDER] [/LOG=FILE]   installs with the setup file's defaults
//   setup /r /S [/LOG=FILE]            removes the installation this setup belongs to
// Messages go to the log and to stderr; questions get the answer that keeps
// going without losing anything (install despite little free space, keep a
// file the setup file does not list).

#include <string>
#include <vector>

namespace brisca::setup {

// Exit statuses of an unattended run.
inline constexpr int kExitDone = 0;          // installed, or the installation is gone
inline constexpr int kExitBadSetupFile = 1;  // setup file missing or broken
inline constexpr int kExitBadCommandLine =
    2;  // unknown option, empty /D= or /LOG=, log not writable
inline constexpr int kExitFolderRefused = 3;   // the install folder cannot be used; nothing copied
inline constexpr int kExitIncomplete = 4;      // some file, launcher or entry failed (see the log)
inline constexpr int kExitProgramRunning = 5;  // removal: the program still runs; nothing removed

struct UnattendedOptions {
  bool silent = false;    // /S
  bool removal = false;   // /r or /R
  std::string folder;     // /D=FOLDER
  std::string logFile;    // /LOG=FILE
  std::string badOption;  // the first argument not understood
};

// Reads the arguments (without the program name).
UnattendedOptions ParseUnattendedOptions(const std::vector<std::string>& args);

// True when the arguments ask for a run without a window.
bool IsUnattended(const std::vector<std::string>& args);

// Runs the install or the removal; returns one of the exit statuses above.
int RunUnattended(const std::string& ownPath, const std::vector<std::string>& args);

}  // namespace brisca::setup
