#pragma once

// A program folder of its own for a viewer benchmark, with HOME, the data
// folders and the runtime folder inside it, so that the settings file, the
// page file and the registry written while the benchmark runs are never the
// user's. Removed again when the benchmark ends.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/program_folder.h"

namespace brisca::bench {

class BenchFolder {
 public:
  BenchFolder() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "brisca-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    m_root = pattern;
    fs::create_directories(Data());
    fs::create_directories(m_root / "home");
    fs::create_directories(m_root / "run");
    fs::permissions(m_root / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", (m_root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_root / "home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_root / "home/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_root / "run").c_str(), 1);
    setenv("BRISCA_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
    platform::SetProgramFolderForTesting(m_root / "prog");
  }
  ~BenchFolder() {
    platform::SetProgramFolderForTesting({});
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  std::filesystem::path Data() const { return m_root / "prog/data"; }
  // A scratch file beside the program folder, for output a benchmark discards.
  std::filesystem::path Out() const { return m_root / "out.txt"; }

 private:
  std::filesystem::path m_root;
};

}  // namespace brisca::bench
