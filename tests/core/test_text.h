#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "support/temp_dir.h"

namespace brisca::test {

// Test texts are written as UTF-8 and compared as the CP932 bytes the files hold.
inline std::string Sj(std::string_view utf8) { return platform::Utf8ToCp932(utf8).text; }

inline std::filesystem::path CoreFixture(std::string_view name) {
  return std::filesystem::path(BRISCA_CORE_TEST_DATA) / name;
}

}  // namespace brisca::test
