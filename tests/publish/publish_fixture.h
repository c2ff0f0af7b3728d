#pragma once

// What the publishing tests share: a small book that holds every kind of link
// and identifier, and running the tools that look at the result.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brisca::test {

// The book as UTF-8; it is written as CP932.
extern const char* const kHarbourBook;

void WriteCp932(const std::filesystem::path& file, std::string_view utf8);

struct ToolRun {
  int status = -1;
  std::string out;  // standard output and standard error together
};

// The full path of a program on PATH; nullopt when it is not installed.
std::optional<std::filesystem::path> FindProgram(std::string_view name);

// Runs a program (no shell) and waits for it.
ToolRun RunTool(const std::vector<std::string>& argv);

}  // namespace brisca::test
