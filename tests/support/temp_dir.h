#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brisca::test {

// A fresh folder under the system's temporary folder, removed with the object.
// While it lives, HOME, the XDG folders, the registry store and the program
// folder all point inside it, so no test touches the real home folder.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  // The program folder that GetModuleDir reports while this object lives;
  // it holds an empty "data" folder.
  std::filesystem::path programDir() const { return m_path / "prog"; }
  std::filesystem::path dataDir() const { return programDir() / "data"; }

  // Writes bytes exactly as given (no line-end translation).
  void WriteFile(const std::filesystem::path& file, std::string_view bytes) const;

 private:
  std::filesystem::path m_path;
  std::string m_savedEnv[8];
  bool m_hadEnv[8] = {};
};

// Reads a whole file as bytes; empty when it does not exist.
std::string ReadFile(const std::filesystem::path& file);

// The folder holding the built programs (brisca, setup, brisca-book, data/).
std::filesystem::path StageDir();
// The source tree's root.
std::filesystem::path SourceDir();
// The fixture file `name` of the tests of `area` ("core", "viewer", ...):
// tests/<area>/data/<name> in the source tree.
std::filesystem::path FixtureFile(std::string_view area, std::string_view name);

}  // namespace brisca::test
