#pragma once

// Finds chosen ASCII bytes where they stand as characters of their own in
// CP932 text, across a whole chunk of a book at once. Their bytes are also the
// second bytes of common double-byte characters ("]" of ゾ, "[" of ー), so a
// plain byte search stops at nearly every line; this scan classifies 32 or 16
// bytes at a time and stops only where a character starts.

#include <cstdint>
#include <string_view>
#include <vector>

namespace brisca::platform {

// The most bytes one scan looks for.
inline constexpr std::size_t kMaxScanBytes = 4;

// Appends to `found` the offset from `begin` of every byte in [begin, end)
// that is one of `bytes` (1 to kMaxScanBytes bytes, none of them NUL or a lead
// byte) and starts a character, in order. `begin` must start a character (the start
// of a line does); a line end starts characters afresh, as a line is read.
// When `lineEnds` is given, it gets for each offset found the number of LF
// bytes in [begin, offset), and the return value is the number of LF bytes
// in [begin, end): line numbers without counting line by line. Returns 0
// otherwise.
// `kernel` picks how: Best is the fastest this processor has; the others
// are there so that each can be tested on any processor that has it.
enum class ScanKernel { Best, Bytewise, Sse2, Avx2 };
std::size_t FindCharacters(const char* begin, const char* end, std::string_view bytes,
                           std::vector<std::uint32_t>& found,
                           std::vector<std::uint32_t>* lineEnds = nullptr,
                           ScanKernel kernel = ScanKernel::Best);

// The first byte in [begin, end) that is `byte` (no NUL, no lead byte) and starts a
// character, `begin` starting one; nullptr when there is none.
const char* FindCharacter(const char* begin, const char* end, char byte,
                          ScanKernel kernel = ScanKernel::Best);

// Whether this processor can run `kernel`.
bool HasScanKernel(ScanKernel kernel);

}  // namespace brisca::platform
