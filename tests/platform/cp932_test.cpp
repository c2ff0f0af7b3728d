#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace brisca::platform {
namespace {

// Every CP932 character whose second byte is an ASCII marker.
struct FindCase {
  std::string_view text;
  std::string_view marker;
  std::size_t first;
  std::size_t last;
};

constexpr FindCase kFinds[] = {
    {"\x81\x5B\x83\x5B[", "[", 4, 4},                          // ー ゼ [
    {"\x83\x5C\x95\x5C\x94\x5C\x81\x5C", "\\", kNpos, kNpos},  // ソ表能―
    {"a\\\x83\x5C\\", "\\", 1, 4},
    {"\x83\x5D\x8F\x5D\x81\x5D]", "]", 6, 6},  // ゾ 従 ‐ ]
    {"\x83\x7C|\x83\x7C", "|", 2, 2},          // ポ | ポ
    {"\x81\x40\x83\x40@", "@", 4, 4},          // full-width space, ァ, @
    {"[#\x83\x5B#]", "[#", 0, 0},
    {"\x83[#1]", "[#", kNpos, kNpos},  // the lead byte takes the '['
    {"x\x83", "\x83", 1, 1},           // a lead byte at the end is one character
    {"", "]", kNpos, kNpos},
};

TEST(Cp932, MarkerSearchNeverMatchesASecondByte) {
  for (const auto& c : kFinds) {
    EXPECT_EQ(Find(c.text, c.marker), c.first) << c.text;
    EXPECT_EQ(FindLast(c.text, c.marker), c.last) << c.text;
    EXPECT_EQ(Contains(c.text, c.marker), c.first != kNpos) << c.text;
  }
  EXPECT_EQ(Find("]a]", "]", 1), 2u);
}

// The search against stepping through the text character by character, on
// random runs of lead bytes, second bytes that look like markers and markers.
TEST(Cp932, MarkerSearchAgreesWithAWalkByCharacters) {
  const char alphabet[] = {'[',    ']',    '#',  'a',    '\x81', '\x5B',
                           '\x5D', '\x83', '\n', '\xE0', '\xFC'};
  const std::string_view markers[] = {"[", "]", "[#", "[#a]", "\x83]", "#]"};
  std::mt19937 random(932);
  for (int round = 0; round < 20000; ++round) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 24)(random), ' ');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    const std::string_view marker = markers[random() % std::size(markers)];
    std::size_t from = 0;
    const std::size_t steps = random() % 3;
    for (std::size_t i = 0; i < steps && from < text.size(); ++i) from += CharLength(text, from);
    std::size_t expected = kNpos;
    for (std::size_t i = from; i < text.size(); i += CharLength(text, i)) {
      if (std::string_view(text).substr(i, marker.size()) == marker) {
        expected = i;
        break;
      }
    }
    ASSERT_EQ(Find(text, marker, from), expected) << text << " / " << marker << " from " << from;
  }
}

// The raw byte search picks a rare byte of the needle to look for; wherever
// that byte stands, it finds the first place the whole needle stands.
TEST(Cp932, ByteSearchFindsTheFirstPlaceWhateverItLooksFor) {
  const std::string_view pieces[] = {"\x93\x95", "\x91\xE4", "\x81\x5B", "\x83\x74", "\x82\xA0",
                                     "#",        "[",        "a",        "\x95",     "\xE4"};
  std::mt19937 random(932);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    std::string needle;
    for (int i = static_cast<int>(random() % 40); i > 0; --i) text += pieces[random() % 10];
    for (int i = 1 + static_cast<int>(random() % 3); i > 0; --i) needle += pieces[random() % 10];
    const char* hit = FindBytes(text.data(), text.data() + text.size(), needle);
    const std::size_t expected = text.find(needle);
    ASSERT_EQ(hit == nullptr ? kNpos : static_cast<std::size_t>(hit - text.data()), expected)
        << text << " / " << needle;
  }
}

TEST(Cp932, CutNeverSplitsACharacter) {
  struct Case {
    std::string_view text;
    std::size_t max;
    std::string_view expected;
  };
  const Case cases[] = {
      {"abc", 5, "abc"},
      {"abc", 2, "ab"},
      {"a\x83\x5C", 2, "a"},
      {"a\x83\x5C", 3, "a\x83\x5C"},
      {"\x83\x41\x83\x41", 3, "\x83\x41"},
      {"\x83\x41", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CutAtBoundary(c.text, c.max), c.expected) << c.text;
}

TEST(Cp932, ConvertsBothWaysWithTheWindowsTable) {
  struct Case {
    std::string_view cp932;
    std::string_view utf8;
  };
  const Case cases[] = {
      {"\\", "\\"},  // 0x5C stays a backslash, not a yen sign
      {"~", "~"},           {"\x83\x5C\x95\x5C", "ソ表"},
      {"\x81\x60", "～"},  // CP932 wave dash (SHIFT_JIS would give 〜)
      {"\x81\x7C", "－"},   {"\x81\x61", "∥"},
      {"\x81\xCA", "￢"},   {"\xB1\xDD", "ｱﾝ"},
      {"a\r\nb", "a\r\nb"},
  };
  for (const auto& c : cases) {
    const Conversion toUtf8 = Cp932ToUtf8(c.cp932);
    EXPECT_TRUE(toUtf8.ok) << c.utf8;
    EXPECT_EQ(toUtf8.text, c.utf8);
    const Conversion back = Utf8ToCp932(c.utf8);
    EXPECT_TRUE(back.ok) << c.utf8;
    EXPECT_EQ(back.firstBad, kNpos) << c.utf8;
    EXPECT_EQ(back.text, c.cp932) << c.utf8;
  }
}

TEST(Cp932, ReportsWhatCannotBeConverted) {
  struct Case {
    std::string_view input;
    bool toUtf8;
    std::string_view text;
    std::size_t firstBad;
  };
  const Case cases[] = {
      {"a\x85\x40"
       "b",
       true,
       "a\uFFFD"
       "b",
       1},  // unassigned double-byte code
      {"ab\xA0", true, "ab\uFFFD", 2},
      {"ab\x81", true, "ab\uFFFD", 2},  // lead byte cut off at the end
      {"a\xFF\xFF"
       "b",
       true,
       "a\uFFFD\uFFFD"
       "b",
       1},
      {"caf\xC3\xA9", false, "caf?", 3},  // é has no CP932 code
      {"a😀b😀", false, "a?b?", 1},
      {"a\xE3\x81"
       "b",
       false, "a?b", 1},  // broken UTF-8
  };
  for (const auto& c : cases) {
    const Conversion result = c.toUtf8 ? Cp932ToUtf8(c.input) : Utf8ToCp932(c.input);
    EXPECT_FALSE(result.ok) << c.input;
    EXPECT_EQ(result.text, c.text) << c.input;
    EXPECT_EQ(result.firstBad, c.firstBad) << c.input;
  }
}

TEST(Cp932, LongTextsConvertAsEachCharacterAlone) {
  // Every single byte and every pair, valid or not, with damage spread in;
  // long enough to take the table, and compared with the codec one
  // character at a time.
  std::string text;
  for (int b = 0; b < 256; ++b) {
    if (IsLeadByte(static_cast<unsigned char>(b))) {
      for (int t = 0; t < 256; ++t) text.append({static_cast<char>(b), static_cast<char>(t)});
    } else {
      text.push_back(static_cast<char>(b));
    }
  }
  text.push_back('\x81');  // a lead byte with nothing after it
  ASSERT_GT(text.size(), 8192u);
  std::string expected;
  bool ok = true;
  std::size_t firstBad = kNpos;
  std::string valid;  // the characters the codec converts
  std::string validExpected;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    const std::string_view c = std::string_view(text).substr(i, CharLength(text, i));
    const Conversion one = Cp932ToUtf8(c);
    expected += one.text;
    if (one.ok) {
      valid += c;
      validExpected += one.text;
    } else if (ok) {
      ok = false;
      firstBad = i;
    }
  }
  ASSERT_GT(valid.size(), 8192u);
  const Conversion clean = Cp932ToUtf8(valid);
  EXPECT_EQ(clean.text, validExpected);
  EXPECT_TRUE(clean.ok);
  const Conversion all = Cp932ToUtf8(text);
  EXPECT_EQ(all.text, expected);
  EXPECT_EQ(all.ok, ok);
  EXPECT_EQ(all.firstBad, firstBad);
  const std::string ascii(9000, 'a');
  EXPECT_EQ(Cp932ToUtf8(ascii + "\x83\x5C\x80").text, ascii + "ソ\xEF\xBF\xBD");
  EXPECT_EQ(Cp932ToUtf8(ascii + "\x83\x5C\x80").firstBad, 9002u);
}

TEST(Cp932, NamesCompareWithoutAsciiCaseOnly) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool equal;
  };
  const Case cases[] = {
      {"Book", "bOOK", true},
      {"\x83\x41", "\x83\x61", false},  // ア and ヂ
      {"x\x83\x41", "X\x83\x41", true},
      {"a", "ab", false},
      {"[", "{", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a;
}

}  // namespace
}  // namespace brisca::platform
