#include "core/data_folder.h"

#include <system_error>

#include "core/book_list.h"
#include "core/settings.h"
#include "platform/atomic_file.h"
#include "platform/known_folders.h"
#include "platform/program_folder.h"

namespace brisca::core {
namespace {

// The shipped files a user's own folder starts with: the settings file and
// the books. The page file is written anew at every start.
bool IsShippedFile(const std::filesystem::directory_entry& entry) {
  std::error_code ec;
  if (!entry.is_regular_file(ec)) return false;
  const std::filesystem::path name = entry.path().filename();
  return name == std::filesystem::path(kSettingsFile).filename() ||
         name.extension() == kBookExtension;
}

// Copies what the user's folder lacks; a file already there is the user's
// and stays as it is.
void FillFrom(const std::filesystem::path& shipped, const std::filesystem::path& own) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(shipped, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!IsShippedFile(*it)) continue;
    std::error_code copyError;
    std::filesystem::copy_file(it->path(), own / it->path().filename(),
                               std::filesystem::copy_options::skip_existing, copyError);
  }
}

bool UsableFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return platform::CanWriteInto(folder);
}

DataFolderChoice Decide(const std::filesystem::path& programData,
                        const std::filesystem::path& userData) {
  DataFolderChoice choice;
  choice.userFolder = userData;
  if (platform::CanWriteInto(programData)) {
    choice.folder = programData;
    return choice;
  }
  if (UsableFolder(userData)) {
    FillFrom(programData, userData);
    choice.folder = userData;
    choice.perUser = true;
    return choice;
  }
  choice.folder = programData;
  choice.writable = false;
  return choice;
}

}  // namespace

const DataFolderChoice& DataFolder() {
  // Keyed by the two folders, so a test that moves the program folder or the
  // home gets a decision of its own; a real run decides once.
  static std::filesystem::path decidedProgram;
  static std::filesystem::path decidedUser;
  static DataFolderChoice choice;
  const std::filesystem::path programData = platform::ProgramFolder() / kDataFolder;
  const std::filesystem::path userData = platform::UserDataFolder();
  if (choice.folder.empty() || programData != decidedProgram || userData != decidedUser) {
    choice = Decide(programData, userData);
    decidedProgram = programData;
    decidedUser = userData;
  }
  return choice;
}

}  // namespace brisca::core
