#pragma once

// What every fuzz target shares: a private scratch folder (in memory where the
// system has one, as the engines flush and rename files on every write), the
// environment pointed into it so no target touches the real home, a message
// port that answers without a window, and a check that stops the run with the
// property that failed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brisca::fuzz {

// A property that must hold; aborting makes libFuzzer keep the input.
#define FUZZ_CHECK(condition)                                               \
  do {                                                                      \
    if (!(condition)) ::brisca::fuzz::Fail(#condition, __FILE__, __LINE__); \
  } while (false)

[[noreturn]] void Fail(const char* condition, const char* file, int line);

// The scratch folder, made on first use and removed at exit; HOME,
// XDG_CONFIG_HOME and BRISCA_REGISTRY_DIR point inside it, and the working
// folder is its "cwd" folder.
const std::filesystem::path& ScratchDir();

void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
// Empty when the file is missing.
std::string ReadBytes(const std::filesystem::path& file);

// The input's lines split at LF (a CR before it stays with the line).
std::vector<std::string_view> RawLines(std::string_view bytes);

// A number taken from the input's bytes, so a file used as a seed picks the
// same choices every run.
std::uint32_t Mix(std::string_view bytes);

}  // namespace brisca::fuzz
