#include "platform/cp932.h"

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace brisca::platform {

std::size_t CharLength(std::string_view text, std::size_t pos) {
  if (pos + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[pos]))) return 2;
  return 1;
}

bool EndsInLoneLeadByte(std::string_view text) {
  std::size_t last = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    last = pos;
    pos += CharLength(text, pos);
  }
  return pos - last == 1 && IsLeadByte(static_cast<unsigned char>(text[last]));
}

std::size_t Find(std::string_view text, std::string_view marker, std::size_t from) {
  if (marker.empty()) return from <= text.size() ? from : kNpos;
  // A byte search finds each candidate fast. Before a candidate, the nearest
  // byte that can be no lead byte ends a character, so the candidate starts a
  // character when an even number of lead bytes stands between them. Runs of
  // such bytes never reach past a candidate whose first byte is no lead byte,
  // so each byte is looked at about once.
  if (!IsLeadByte(static_cast<unsigned char>(marker[0]))) {
    // A one-byte marker is looked for as a byte, without a compare per hit.
    const auto next = [&](std::size_t pos) {
      return marker.size() == 1 ? text.find(marker[0], pos) : text.find(marker, pos);
    };
    for (std::size_t candidate = next(from); candidate != kNpos; candidate = next(candidate + 1)) {
      if (StartsCharacter(text.data() + from, text.data() + candidate)) return candidate;
    }
    return kNpos;
  }
  // Otherwise stepping by characters from the last boundary tells whether the
  // candidate starts a character or lies inside one.
  std::size_t boundary = from;
  for (;;) {
    const std::size_t candidate = text.find(marker, boundary);
    if (candidate == kNpos) return kNpos;
    while (boundary < candidate) boundary += CharLength(text, boundary);
    if (boundary == candidate) return candidate;
  }
}

namespace {

// How often a byte of a needle is met in Japanese CP932 text, roughly, by the
// kind of character it belongs to: lower is rarer. Second bytes of kanji are
// spread over nearly 190 values; first bytes of kana and symbols (0x81-0x83)
// and the second byte of "ー" are met all the time.
int ByteCommonness(std::string_view needle, std::size_t pos, std::size_t charStart) {
  const auto c = static_cast<unsigned char>(needle[pos]);
  if (pos == charStart + 1) {
    const auto lead = static_cast<unsigned char>(needle[charStart]);
    if (lead == 0x81) return c == 0x5B ? 9 : 5;      // symbols; 0x815B is "ー"
    return lead == 0x82 ? 4 : lead == 0x83 ? 3 : 1;  // hiragana, katakana, kanji
  }
  if (IsLeadByte(c) && pos + 1 < needle.size()) return c <= 0x83 ? 10 : 6;
  if (c == ' ' || c == '<' || c == '>') return 8;
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? 2 : 5;
}

// Where the needle's two rarest bytes stand, the nearer first.
std::pair<std::size_t, std::size_t> RarestPair(std::string_view needle) {
  std::size_t best = needle.size() - 1;
  std::size_t second = 0;
  int bestCommonness = 1 << 30;
  int secondCommonness = 1 << 30;
  for (std::size_t i = 0; i < needle.size();) {
    const std::size_t length = CharLength(needle, i);
    for (std::size_t k = i; k < i + length; ++k) {
      const int commonness = ByteCommonness(needle, k, i);
      if (commonness < bestCommonness) {
        second = best;
        secondCommonness = bestCommonness;
        best = k;
        bestCommonness = commonness;
      } else if (commonness < secondCommonness) {
        second = k;
        secondCommonness = commonness;
      }
    }
    i += length;
  }
  if (second == best) second = best == 0 ? 1 : 0;
  return {std::min(best, second), std::max(best, second)};
}

// RarestPair for needles searched again and again (a search's words, line
// after line), remembered by where they stand. A needle met at the same place
// with other bytes only gets a worse pair: a place is taken only when all its
// bytes match.
std::pair<std::size_t, std::size_t> PairFor(std::string_view needle) {
  struct Remembered {
    const char* data = nullptr;
    std::size_t size = 0;
    std::pair<std::size_t, std::size_t> pair;
  };
  constexpr std::size_t kRemembered = 8;
  thread_local Remembered remembered[kRemembered];
  thread_local std::size_t next = 0;
  for (const Remembered& r : remembered) {
    if (r.data == needle.data() && r.size == needle.size()) return r.pair;
  }
  Remembered& r = remembered[next++ % kRemembered];
  r = {needle.data(), needle.size(), RarestPair(needle)};
  return r.pair;
}

}  // namespace

const char* FindBytes(const char* begin, const char* end, std::string_view needle) {
  const std::size_t size = needle.size();
  if (size == 1) {
    return static_cast<const char*>(std::memchr(
        begin, needle[0], static_cast<std::size_t>(std::max(end - begin, ptrdiff_t{0}))));
  }
  if (end - begin < static_cast<std::ptrdiff_t>(size)) return nullptr;
  // A '#' (the heading marker's) is rare in book text and never a second
  // byte: the library's byte search for it is the fastest way.
  if (const std::size_t anchor = needle.find('#'); anchor != std::string_view::npos) {
    for (const char* p = begin + anchor; p < end; ++p) {
      p = static_cast<const char*>(std::memchr(p, '#', static_cast<std::size_t>(end - p)));
      if (p == nullptr || static_cast<std::size_t>(end - p) < size - anchor) return nullptr;
      if (std::memcmp(p - anchor, needle.data(), size) == 0) return p - anchor;
    }
    return nullptr;
  }
  // A place holds the needle's two rarest bytes where the needle has them:
  // looked for as a pair, sixteen places at a time. Single bytes of Japanese
  // text repeat too often to be looked for alone (0x95 starts 表 and ends
  // 灯), pairs of them seldom do.
  const std::pair<std::size_t, std::size_t> pair =
      size == 2 ? std::pair<std::size_t, std::size_t>{0, 1} : PairFor(needle);
  const std::size_t near = pair.first;
  const std::size_t far = pair.second;
  const char nearByte = needle[near];
  const char farByte = needle[far];
  const auto rest = [&](const char* at) {
    return size == 2 || std::memcmp(at, needle.data(), size) == 0;
  };
  const char* p = begin;
#if defined(__SSE2__)
  const __m128i nears = _mm_set1_epi8(nearByte);
  const __m128i fars = _mm_set1_epi8(farByte);
  const auto block = [&](const char* at) -> const char* {
    const __m128i atNear = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + near));
    const __m128i atFar = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + far));
    auto pairs = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(atNear, nears), _mm_cmpeq_epi8(atFar, fars))));
    for (; pairs != 0; pairs &= pairs - 1) {
      const char* start = at + __builtin_ctz(pairs);
      if (rest(start)) return start;
    }
    return nullptr;
  };
  const auto lastBlock = static_cast<std::ptrdiff_t>(size + 15);
  if (end - begin >= lastBlock) {
    for (; end - p >= lastBlock; p += 16) {
      if (const char* hit = block(p)) return hit;
    }
    // The last places, in one block that overlaps places already looked at
    // and found wanting, so the first pair it finds is still the first.
    return p < end - size + 1 ? block(end - lastBlock) : nullptr;
  }
#endif
  for (; end - p >= static_cast<std::ptrdiff_t>(size); ++p) {
    if (p[near] == nearByte && p[far] == farByte && rest(p)) return p;
  }
  return nullptr;
}

bool StartsCharacter(const char* begin, const char* p) {
  const char* run = p;
  while (run > begin && IsLeadByte(static_cast<unsigned char>(run[-1]))) --run;
  return (p - run) % 2 == 0;
}

std::size_t FindLast(std::string_view text, std::string_view marker) {
  std::size_t last = kNpos;
  for (std::size_t pos = Find(text, marker); pos != kNpos;
       pos = Find(text, marker, pos + CharLength(text, pos))) {
    last = pos;
  }
  return last;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  std::size_t i = 0;
  while (i < a.size()) {
    if (CharLength(a, i) == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
    } else {
      if (fold(a[i]) != fold(b[i])) return false;
      ++i;
    }
  }
  return true;
}

std::string_view CutAtBoundary(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t next = pos + CharLength(text, pos);
    if (next > maxBytes) break;
    pos = next;
  }
  return text.substr(0, pos);
}

namespace {

// Converts with iconv, replacing each unconvertible sequence and going on, so a
// damaged byte costs one replacement character and never the rest of the text.
constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kCp932 = "CP932";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

Conversion ConvertWith(iconv_t cd, std::string_view input, std::string_view replacement,
                       bool cp932Input) {
  Conversion result;
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    result.ok = false;
    result.firstBad = 0;
    return result;
  }
  result.text.reserve(input.size() * 3 / 2 + 4);
  char buffer[4096];
  std::size_t pos = 0;
  while (pos < input.size()) {
    char* in = const_cast<char*>(input.data() + pos);
    std::size_t inLeft = input.size() - pos;
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    result.text.append(buffer, static_cast<std::size_t>(out - buffer));
    pos = input.size() - inLeft;
    if (rc != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: skip one character of the input and mark the spot.
    if (result.ok) {
      result.ok = false;
      result.firstBad = pos;
    }
    result.text.append(replacement);
    std::size_t skip = 1;
    if (cp932Input) {
      skip = CharLength(input, pos);
    } else {
      // Skip one whole UTF-8 sequence (or one stray byte).
      const auto c = static_cast<unsigned char>(input[pos]);
      std::size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      while (skip < want && pos + skip < input.size() &&
             (static_cast<unsigned char>(input[pos + skip]) & 0xC0) == 0x80) {
        ++skip;
      }
    }
    pos += skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* out = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &out, &outLeft);
  result.text.append(buffer, static_cast<std::size_t>(out - buffer));
  // Ready for the next text.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return result;
}

Conversion Convert(std::string_view input, const char* to, const char* from,
                   std::string_view replacement, bool cp932Input) {
  iconv_t cd = iconv_open(to, from);
  Conversion result = ConvertWith(cd, input, replacement, cp932Input);
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return result;
}

}  // namespace

namespace {

// Shorter texts go straight to the codec; the table pays off on long ones.
constexpr std::size_t kTableThreshold = 4096;
constexpr std::size_t kLeadBytes = 60;  // 0x81-0x9F and 0xE0-0xFC

std::size_t LeadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

// The UTF-8 form of every CP932 character, taken from the codec itself in
// one conversion: up to 3 bytes and the length in the top byte; 0 for a
// character the codec does not convert, which is left to the codec.
struct Utf8Table {
  std::uint32_t single[256] = {};
  std::vector<std::uint32_t> pairs = std::vector<std::uint32_t>(kLeadBytes * 256);
  bool asciiSame = false;  // every byte below 0x80 stands for itself

  Utf8Table() {
    std::string all;
    std::vector<std::uint32_t*> slots;
    for (int b = 0; b < 256; ++b) {
      if (IsLeadByte(static_cast<unsigned char>(b))) continue;
      all.push_back(static_cast<char>(b));
      slots.push_back(&single[b]);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0; trail < 256; ++trail) {
        all.push_back(static_cast<char>(lead));
        all.push_back(static_cast<char>(trail));
        slots.push_back(&pairs[LeadIndex(static_cast<unsigned char>(lead)) * 256 + trail]);
      }
    }
    // Each character comes out as exactly one UTF-8 character: its own or
    // the replacement.
    const std::string out = Convert(all, kUtf8, kCp932, kReplacementCharacter, true).text;
    std::size_t pos = 0;
    for (std::uint32_t* slot : slots) {
      if (pos >= out.size()) break;
      const auto c = static_cast<unsigned char>(out[pos]);
      const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      const std::string_view one = std::string_view(out).substr(pos, len);
      pos += len;
      if (one == kReplacementCharacter || len > 3) continue;
      std::uint32_t packed = static_cast<std::uint32_t>(len) << 24;
      for (std::size_t i = 0; i < one.size(); ++i) {
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(one[i])) << (8 * i);
      }
      *slot = packed;
    }
    asciiSame = true;
    for (std::uint32_t c = 0; c < 0x80; ++c) asciiSame &= single[c] == ((1u << 24) | c);
  }
};

}  // namespace

Conversion Cp932ToUtf8(std::string_view cp932) {
  if (cp932.size() < kTableThreshold)
    return Convert(cp932, kUtf8, kCp932, kReplacementCharacter, true);
  static const Utf8Table table;
  Conversion result;
  std::size_t used = 0;
  std::size_t pos = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(cp932.data());
  // Room is made for a stretch of input at a time (no character grows to
  // more than three bytes); each character is stored as four bytes at once,
  // the fourth overwritten by the next character.
  constexpr std::size_t kStretch = 4096;
  bool stopped = false;
  while (pos < cp932.size() && !stopped) {
    const std::size_t stop = std::min(cp932.size(), pos + kStretch);
    const std::size_t room = used + 3 * (stop - pos) + 4;
    if (room > result.text.size()) result.text.resize(std::max(room, result.text.size() * 2));
    char* out = result.text.data();
    while (pos < stop) {
      const unsigned char c = in[pos];
      if (c < 0x80 && table.asciiSame) {
        out[used++] = static_cast<char>(c);
        ++pos;
        continue;
      }
      std::uint32_t packed = 0;
      std::size_t len = 1;
      if (IsLeadByte(c)) {
        if (pos + 1 == cp932.size()) {
          stopped = true;
          break;
        }
        packed = table.pairs[LeadIndex(c) * 256 + in[pos + 1]];
        len = 2;
      } else {
        packed = table.single[c];
      }
      // The codec converts the rest from here, so a character it does not
      // convert is reported exactly as it reports it.
      if (packed == 0) {
        stopped = true;
        break;
      }
      if constexpr (std::endian::native == std::endian::little) {
        const std::uint32_t bytes = packed & 0x00FFFFFF;
        std::memcpy(out + used, &bytes, sizeof bytes);
      } else {
        for (std::size_t i = 0; i < 3; ++i) out[used + i] = static_cast<char>(packed >> (8 * i));
      }
      used += packed >> 24;
      pos += len;
    }
  }
  result.text.resize(used);
  if (pos < cp932.size()) {
    Conversion rest = Convert(cp932.substr(pos), kUtf8, kCp932, kReplacementCharacter, true);
    result.text.append(rest.text);
    if (!rest.ok) {
      result.ok = false;
      result.firstBad = pos + rest.firstBad;
    }
  }
  return result;
}

Conversion Utf8ToCp932(std::string_view utf8) { return Convert(utf8, kCp932, kUtf8, "?", false); }

Cp932Decoder::Cp932Decoder() : m_codec(iconv_open(kUtf8, kCp932)) {}

Cp932Decoder::~Cp932Decoder() {
  if (m_codec != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(m_codec));
}

Conversion Cp932Decoder::operator()(std::string_view cp932) {
  return ConvertWith(static_cast<iconv_t>(m_codec), cp932, kReplacementCharacter, true);
}

}  // namespace brisca::platform
