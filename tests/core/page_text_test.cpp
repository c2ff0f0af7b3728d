/*
 * Tests two helpers. SplitPageText splits a page's text at its first line break into a title and a
 * body, trimming single-byte white space from the title's start and the body's end while keeping
 * full-width spaces. ParsePageNumber reads digits like atoi but clamps at the int64 limits.
 */
#include "core/page_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace brisca::core {
namespace {

struct SplitCase {
  std::string_view text;  // CP932 bytes as ReadPageText gives them
  std::string_view title;
  std::string_view body;
};

// "\x81\x40" is the full-width space, "\x83\x66\x81\x5B\x83\x5E" is データ.
constexpr SplitCase kSplits[] = {
    {"Hotels\r\nline 1\r\nline 2\r\n", "Hotels", "line 1\r\nline 2"},
    {" \t Hotels  near \r\nx\r\n", "Hotels  near ", "x"},
    {"T\r\n  indented\r\n\r\n \t\r\n\r\n", "T", "  indented"},
    {"T\r\n", "T", ""},
    {"", "", ""},
    {"no line end  \r", "", "no line end"},
    {"\x81\x40T\r\nbody\x81\x40\r\n", "\x81\x40T", "body\x81\x40"},
    {"\x83\x66\x81\x5B\x83\x5E\r\n\x83\x66\x81\x5B\x83\x5E \r\n", "\x83\x66\x81\x5B\x83\x5E",
     "\x83\x66\x81\x5B\x83\x5E"},
    // A lone CR directly ahead of the line break belongs to the title's line.
    {"\r\r\nbody", "", "body"},
    {"\v\fT\r\nb\v\f", "T", "b"},
};

// Text with no line break is all body, and blank trailing lines of the body are dropped with its
// white space.
TEST(SplitPageText, TitleLosesLeadingAndBodyTrailingSingleByteWhiteSpace) {
  for (const auto& c : kSplits) {
    const PageFields fields = SplitPageText(c.text);
    EXPECT_EQ(fields.title, c.title) << c.text;
    EXPECT_EQ(fields.body, c.body) << c.text;
  }
}

struct NumberCase {
  std::string_view text;
  std::optional<std::int64_t> number;
};

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Empty text gives no number but text without digits gives 0. Leading blanks and a sign are
// accepted, and reading stops at the first non-digit.
const NumberCase kNumbers[] = {
    {"007", 7},
    {"0", 0},
    {"", std::nullopt},
    {"  42x", 42},
    {"-1", -1},
    {"+3", 3},
    {"abc", 0},
    {"-", 0},
    {"9999999999", 9999999999},
    {"9223372036854775807", kMax},
    {"99999999999999999999999", kMax},
    {"-9223372036854775808", kMin},
    {"-99999999999999999999999", kMin},
};

TEST(ParsePageNumber, ReadsLikeAtoiWithoutOverflow) {
  for (const auto& c : kNumbers) EXPECT_EQ(ParsePageNumber(c.text), c.number) << c.text;
}

}  // namespace
}  // namespace brisca::core
