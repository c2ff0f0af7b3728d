#include "platform/cp932.h"

#include <iconv.h>

#include <cerrno>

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
  for (std::size_t pos = from; pos < text.size(); pos += CharLength(text, pos)) {
    if (text.compare(pos, marker.size(), marker) == 0) return pos;
  }
  return kNpos;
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
Conversion Convert(std::string_view input, const char* to, const char* from,
                   std::string_view replacement, bool cp932Input) {
  Conversion result;
  iconv_t cd = iconv_open(to, from);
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
  iconv_close(cd);
  return result;
}

}  // namespace

Conversion Cp932ToUtf8(std::string_view cp932) {
  return Convert(cp932, "UTF-8", "CP932", "\xEF\xBF\xBD", true);
}

Conversion Utf8ToCp932(std::string_view utf8) {
  return Convert(utf8, "CP932", "UTF-8", "?", false);
}

}  // namespace brisca::platform
