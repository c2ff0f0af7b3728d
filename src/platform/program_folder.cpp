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
  // The program's file does not move while it runs: looked up once.
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
  }();
  return folder;
}

void SetProgramFolderForTesting(const std::filesystem::path& folder) { Override() = folder; }

}  // namespace brisca::platform
