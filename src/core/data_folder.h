#pragma once

// Where the viewer keeps the files of its "data" folder. An installation the
// user may write (a per-user install) keeps them beside the program, as
// always; one the user may not write (installed by root, a package) keeps
// them in the user's own folder, platform::UserDataFolder(), which is filled
// with copies of the shipped settings file and books that are not there yet.
// Every path that names "data" goes through ModulePath, which asks here.

#include <filesystem>

namespace brisca::core {

struct DataFolderChoice {
  // The folder that "data/..." paths lead into.
  std::filesystem::path folder;
  // False when neither the program's data folder nor the user's own one can
  // be written: the program's folder is then read, and nothing is kept.
  bool writable = true;
  // True when `folder` is the user's own folder rather than the program's.
  bool perUser = false;
  // The user's own folder, also when it is not used (named in messages).
  std::filesystem::path userFolder;
};

// Decided once per run: on the first call for the current program folder and
// user data folder, later calls return the same choice. The first call that
// picks the user's folder creates it and copies the shipped files missing
// there, never replacing one.
const DataFolderChoice& DataFolder();

}  // namespace brisca::core
