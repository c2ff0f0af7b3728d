#pragma once

// Text helpers for CP932 (Shift-JIS as Windows writes it). Book, settings and
// setup files are CP932 bytes held in std::string; every marker search steps by
// characters, so the second byte of a double-byte character (which may be
// '[', '\\', ']' ...) is never taken for a marker.

#include <cstddef>
#include <string>
#include <string_view>

namespace brisca::platform {

inline constexpr std::size_t kNpos = std::string_view::npos;

// True for the first byte of a double-byte character: 0x81-0x9F, 0xE0-0xFC.
constexpr bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Length in bytes of the character that starts at `pos` (1 or 2); a lead byte
// at the very end of the text counts as one byte.
std::size_t CharLength(std::string_view text, std::size_t pos);

// True when the text's last character is a lead byte with no second byte: in
// a file it would pair with whatever byte follows it ("]", "\\", a quote).
bool EndsInLoneLeadByte(std::string_view text);

// First occurrence of `marker` that starts on a character boundary at or after
// `from` (which must itself be a boundary); kNpos when there is none.
std::size_t Find(std::string_view text, std::string_view marker, std::size_t from = 0);
// Last occurrence that starts on a character boundary; kNpos when there is none.
std::size_t FindLast(std::string_view text, std::string_view marker);
inline bool Contains(std::string_view text, std::string_view marker) {
  return Find(text, marker) != kNpos;
}

// First place in [begin, end) where the bytes of `needle` (not empty) stand,
// characters or not; nullptr when there is none.
const char* FindBytes(const char* begin, const char* end, std::string_view needle);

// Whether the byte at `p` starts a character of the text that starts at
// `begin` (itself a character boundary, such as the start of a line): the
// nearest byte before `p` that can be no lead byte ends a character, and lead
// bytes after it pair up. Looks back only over the lead bytes right before `p`.
bool StartsCharacter(const char* begin, const char* p);

// Compares two names as Windows compares section, key and registry names:
// ASCII letters in any case, a double-byte character only as the same two
// bytes (its second byte may look like a letter: ア 83 41, ヂ 83 61).
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The longest prefix of at most `maxBytes` bytes that does not end in the
// middle of a double-byte character.
std::string_view CutAtBoundary(std::string_view text, std::size_t maxBytes);

// Result of a conversion. `text` always holds the converted text; what could
// not be converted is replaced (U+FFFD towards UTF-8, "?" towards CP932).
// `ok` is false when anything was replaced, and `firstBad` is the byte offset
// in the input of the first thing that could not be converted.
struct Conversion {
  std::string text;
  bool ok = true;
  std::size_t firstBad = kNpos;
};

// Both directions go through the one codec, glibc iconv "CP932".
Conversion Cp932ToUtf8(std::string_view cp932);
Conversion Utf8ToCp932(std::string_view utf8);

// Cp932ToUtf8 for many texts in a row (every page of a book): the codec is
// opened once, not once per text.
class Cp932Decoder {
 public:
  Cp932Decoder();
  ~Cp932Decoder();
  Cp932Decoder(const Cp932Decoder&) = delete;
  Cp932Decoder& operator=(const Cp932Decoder&) = delete;
  Conversion operator()(std::string_view cp932);

 private:
  void* m_codec;
};

}  // namespace brisca::platform
