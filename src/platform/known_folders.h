#pragma once

// The folders the installer works with, as they stand on a freedesktop system.
// Each one is read afresh from the environment, so tests can point them into a
// temporary folder. Every returned folder is absolute, has no trailing "/" and
// may not exist yet.

#include <filesystem>

namespace brisca::platform {

// $HOME (or the password database's home folder when HOME is unset).
std::filesystem::path HomeFolder();

// Where programs are installed: $HOME/.local/opt for a user, /opt for root.
std::filesystem::path InstallBaseFolder();
// The folder a setup file's "\Name" places an installation directly under:
// $HOME for a user, / for root.
std::filesystem::path DriveRootFolder();

// Start-menu entries: $XDG_DATA_HOME/applications (default ~/.local/share).
std::filesystem::path ApplicationsFolder();
// The desktop: $XDG_DESKTOP_DIR, else XDG_DESKTOP_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop.
std::filesystem::path DesktopFolder();
// Programs started at log-in: $XDG_CONFIG_HOME/autostart (default ~/.config).
std::filesystem::path AutostartFolder();

// A user's own copy of the viewer's data folder, for an installation whose
// data folder the user may not write: $XDG_DATA_HOME/brisca/data (default
// ~/.local/share/brisca/data).
std::filesystem::path UserDataFolder();

// Stand-ins for the Windows folder and the system folder:
// $BRISCA_WINDOWS_DIR (default ~/.local/share/brisca/windows) and
// $BRISCA_SYSTEM_DIR (default <Windows folder>/system).
std::filesystem::path WindowsFolder();
std::filesystem::path SystemFolder();

}  // namespace brisca::platform
