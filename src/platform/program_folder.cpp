#include "platform/program_folder.h"

#include <system_error>

namespace brisca::platform {
namespace {

std::filesystem::path& Override() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

std::filesystem::path ProgramFolder() {
  if (!Override().empty()) return Override();
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

void SetProgramFolderForTesting(const std::filesystem::path& folder) { Override() = folder; }

}  // namespace brisca::platform
