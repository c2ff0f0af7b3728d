/*
 * Builds each test's sandbox. TempDir makes a unique folder, saves the current values of eight
 * environment variables, points them into the folder and sets the program folder. The destructor
 * puts every variable back, unsetting those that were absent, and deletes the tree. The free
 * functions read and write whole files as bytes and locate the stage and source folders.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/program_folder.h"

namespace brisca::test {
namespace {

// The variables are saved and restored by index, so m_savedEnv and m_hadEnv hold eight entries
// that match this list.
constexpr const char* kEnvNames[8] = {"HOME",
                                      "XDG_CONFIG_HOME",
                                      "XDG_DATA_HOME",
                                      "XDG_DESKTOP_DIR",
                                      "XDG_RUNTIME_DIR",
                                      "BRISCA_REGISTRY_DIR",
                                      "BRISCA_WINDOWS_DIR",
                                      "BRISCA_SYSTEM_DIR"};

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brisca-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern afterwards holds the created folder's path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
  // The values are saved before any setenv below, so the destructor can restore exactly what was
  // there.
  for (int i = 0; i < 8; ++i) {
    const char* old = std::getenv(kEnvNames[i]);
    m_hadEnv[i] = old != nullptr;
    if (old != nullptr) m_savedEnv[i] = old;
  }
  const auto home = m_path / "home";
  std::filesystem::create_directories(home / ".config");
  std::filesystem::create_directories(home / ".local/share");
  std::filesystem::create_directories(home / "Desktop");
  std::filesystem::create_directories(m_path / "run");
  // dataDir lies under prog, so this call also creates the program folder.
  std::filesystem::create_directories(dataDir());
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  setenv("XDG_DESKTOP_DIR", (home / "Desktop").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (m_path / "run").c_str(), 1);
  setenv("BRISCA_REGISTRY_DIR", (m_path / "registry").c_str(), 1);
  setenv("BRISCA_WINDOWS_DIR", (m_path / "windows").c_str(), 1);
  // The system folder is nested inside the windows folder.
  setenv("BRISCA_SYSTEM_DIR", (m_path / "windows/system").c_str(), 1);
  platform::SetProgramFolderForTesting(programDir());
}

TempDir::~TempDir() {
  // The program-folder override is cleared before the folder it points into is deleted.
  platform::SetProgramFolderForTesting({});
  for (int i = 0; i < 8; ++i) {
    if (m_hadEnv[i]) {
      setenv(kEnvNames[i], m_savedEnv[i].c_str(), 1);
    } else {
      unsetenv(kEnvNames[i]);
    }
  }
  std::error_code ec;
  // The error-code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ec);
}

void TempDir::WriteFile(const std::filesystem::path& file, std::string_view bytes) const {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A stream that failed to open yields no characters, so a missing file reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path StageDir() {
  const char* dir = std::getenv("BRISCA_STAGE_DIR");
  // The environment variable wins over the build-time default.
  return dir != nullptr ? std::filesystem::path(dir)
                        : std::filesystem::path(BRISCA_STAGE_DIR_DEFAULT);
}

std::filesystem::path SourceDir() {
  const char* dir = std::getenv("BRISCA_SOURCE_DIR");
  return dir != nullptr ? std::filesystem::path(dir)
                        : std::filesystem::path(BRISCA_SOURCE_DIR_DEFAULT);
}

std::filesystem::path FixtureFile(std::string_view area, std::string_view name) {
  return SourceDir() / "tests" / area / "data" / name;
}

}  // namespace brisca::test
