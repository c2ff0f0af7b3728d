#pragma once

// Test texts are written as UTF-8 literals; books, settings and page files hold
// CP932. These two turn one into the other.

#include <string>
#include <string_view>

#include "platform/cp932.h"

namespace brisca::test {

// The CP932 bytes of a UTF-8 literal.
inline std::string Sj(std::string_view utf8) { return platform::Utf8ToCp932(utf8).text; }
// CP932 bytes as UTF-8, for comparing with what the screen shows.
inline std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932).text; }

}  // namespace brisca::test
