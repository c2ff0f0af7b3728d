#pragma once

// Folding of CP932 text for search, so that the forms a reader takes for the
// same text compare equal: ASCII letters in either case, full-width letters
// and digits and their half-width forms, half-width katakana (a voiced or
// semi-voiced mark joining the kana before it) and full-width katakana.
// Hiragana and katakana stay apart. Text is stepped by CP932 characters and
// each character folds to one whole character, so a match in folded text
// never starts or ends inside a double-byte character.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/cp932.h"

namespace brisca::core {

// One folded character: 1 or 2 bytes, and how many bytes of the text it
// stands for (2 for a half-width kana with its voiced mark).
struct FoldedChar {
  unsigned char bytes[2];
  unsigned char size;
  unsigned char consumed;
};

namespace fold_detail {
struct WideKana {
  unsigned char lead, trail, voicedTrail, semiVoicedTrail;
};
// Half-width katakana 0xA1-0xDF and their full-width forms; a trail of 0
// means the kana takes no such mark.
extern const WideKana kWideKana[0xE0 - 0xA1];
}  // namespace fold_detail

inline constexpr unsigned char kHalfVoicedMark = 0xDE;
inline constexpr unsigned char kHalfSemiVoicedMark = 0xDF;

// The folded form of the character at `p` (p < end). A lead byte with nothing
// after it folds to nothing (size 0): it is no character a reader sees.
inline FoldedChar FoldCharAt(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = *p;
  if (c < 0x80) {
    const unsigned char lower = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
    return {{lower, 0}, 1, 1};
  }
  if (platform::IsLeadByte(c)) {
    if (end - p < 2) return {{0, 0}, 0, 1};
    const unsigned char t = p[1];
    if (c == 0x82) {
      // Full-width digits 824F-8258, capitals 8260-8279, small letters 8281-829A.
      if (t >= 0x4F && t <= 0x58) return {{static_cast<unsigned char>('0' + t - 0x4F), 0}, 1, 2};
      if (t >= 0x60 && t <= 0x79) return {{static_cast<unsigned char>('a' + t - 0x60), 0}, 1, 2};
      if (t >= 0x81 && t <= 0x9A) return {{static_cast<unsigned char>('a' + t - 0x81), 0}, 1, 2};
    }
    return {{c, t}, 2, 2};
  }
  if (c >= 0xA1 && c <= 0xDF) {
    const fold_detail::WideKana& k = fold_detail::kWideKana[c - 0xA1];
    if (end - p >= 2) {
      if (p[1] == kHalfVoicedMark && k.voicedTrail != 0) return {{k.lead, k.voicedTrail}, 2, 2};
      if (p[1] == kHalfSemiVoicedMark && k.semiVoicedTrail != 0) {
        return {{k.lead, k.semiVoicedTrail}, 2, 2};
      }
    }
    return {{k.lead, k.trail}, 2, 1};
  }
  return {{c, 0}, 1, 1};
}

// Appends the folded form of `text` to `out`.
void AppendFolded(std::string_view text, std::string& out);
inline std::string FoldText(std::string_view text) {
  std::string out;
  AppendFolded(text, out);
  return out;
}

}  // namespace brisca::core
