#include "platform/char_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/cp932.h"

namespace brisca::platform {
namespace {

// Where the bytes stand as characters, found by reading the text line by
// line and character by character, as the reader of a book does.
std::vector<std::uint32_t> WalkByCharacters(std::string_view text, std::string_view bytes) {
  std::vector<std::uint32_t> found;
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    for (std::size_t i = 0; i < line.size(); i += CharLength(line, i)) {
      if (bytes.find(line[i]) != std::string_view::npos) {
        found.push_back(static_cast<std::uint32_t>(lineStart + i));
      }
    }
    lineStart = lineEnd + 1;
  }
  return found;
}

// The scan, which also checks the line ends it counts on the way.
std::vector<std::uint32_t> Scan(std::string_view text, std::string_view bytes, ScanKernel kernel) {
  std::vector<std::uint32_t> found;
  FindCharacters(text.data(), text.data() + text.size(), bytes, found, nullptr, kernel);
  std::vector<std::uint32_t> counted;
  std::vector<std::uint32_t> lineEnds;
  const std::size_t total =
      FindCharacters(text.data(), text.data() + text.size(), bytes, counted, &lineEnds, kernel);
  EXPECT_EQ(counted, found);
  EXPECT_EQ(total, static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  for (std::size_t i = 0; i < counted.size() && i < lineEnds.size(); ++i) {
    EXPECT_EQ(lineEnds[i], std::count(text.begin(), text.begin() + counted[i], '\n'));
  }
  EXPECT_EQ(lineEnds.size(), counted.size());
  return found;
}

constexpr ScanKernel kKernels[] = {ScanKernel::Best, ScanKernel::Bytewise, ScanKernel::Sse2,
                                   ScanKernel::Avx2};

// Blocks are 64 bytes: runs of lead bytes that cross a block's end decide
// whether the next block's first byte is a second byte.
TEST(CharScan, SecondBytesAcrossBlockEndsAreNoCharacters) {
  const std::string ascii(63, 'a');
  struct Case {
    std::string text;
    std::vector<std::uint32_t> found;
  };
  const Case cases[] = {
      {ascii + "\x83]]", {65}},                         // ゾ across the end, then ]
      {ascii + "a\x83]", {}},                           // ゾ at the next block's start
      {std::string(64, '\x81') + "]", {64}},            // a whole block of pairs
      {std::string(65, '\x81') + "]]", {66}},           // an odd run: the first ] is its pair's
      {std::string(127, '\x81') + "]" + "\n]", {129}},  // the line end starts afresh
      {ascii + "\x83\n]", {65}},                        // a lone lead byte before a line end
      {"]" + std::string(200, '\xE0') + "]#", {0, 201, 202}},
  };
  for (const ScanKernel kernel : kKernels) {
    if (!HasScanKernel(kernel)) continue;
    for (const auto& c : cases) {
      EXPECT_EQ(Scan(c.text, "]#", kernel), c.found)
          << c.text.size() << " kernel " << static_cast<int>(kernel);
      EXPECT_EQ(WalkByCharacters(c.text, "]#"), c.found) << c.text.size();
    }
  }
}

TEST(CharScan, AgreesWithAWalkByCharacters) {
  const char alphabet[] = {'[',    ']',    '#',    'a',    '\n',   '\x81', '\x5B',
                           '\x5D', '\x83', '\xE0', '\xFC', '\x9F', '\xA0'};
  const std::string_view byteSets[] = {"]", "]#", "[]#\\", "a"};
  std::mt19937 random(932);
  for (int round = 0; round < 3000; ++round) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 300)(random), ' ');
    // Long runs of lead bytes now and then, as Japanese text has.
    const bool leadHeavy = random() % 2 == 0;
    for (char& c : text) {
      c = leadHeavy && random() % 3 != 0 ? '\x81' : alphabet[random() % sizeof alphabet];
    }
    const std::string_view bytes = byteSets[random() % std::size(byteSets)];
    const auto expected = WalkByCharacters(text, bytes);
    // The first of one byte alone, as a search for one character finds it.
    const auto alone = WalkByCharacters(text, bytes.substr(0, 1));
    for (const ScanKernel kernel : kKernels) {
      if (!HasScanKernel(kernel)) continue;
      ASSERT_EQ(Scan(text, bytes, kernel), expected)
          << "round " << round << " kernel " << static_cast<int>(kernel);
      const char* first = FindCharacter(text.data(), text.data() + text.size(), bytes[0], kernel);
      ASSERT_EQ(first == nullptr ? -1 : first - text.data(),
                alone.empty() ? -1 : static_cast<std::ptrdiff_t>(alone.front()))
          << "round " << round << " kernel " << static_cast<int>(kernel);
    }
  }
}

}  // namespace
}  // namespace brisca::platform
