#include "core/visible_text.h"

#include <cstring>
#include <optional>

#include "platform/cp932.h"

namespace brisca::core {
namespace {

// An entity is short; a "&" without its ";" close by is plain text.
constexpr std::size_t kMaxEntityBytes = 10;

bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// The character an entity stands for, when it is one that is read here.
std::optional<char> DecodeEntity(std::string_view name) {
  if (name == "amp") return '&';
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  if (name == "nbsp") return ' ';
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    unsigned value = 0;
    std::size_t i = hex ? 2 : 1;
    if (i == name.size()) return std::nullopt;
    for (; i < name.size(); ++i) {
      const char c = name[i];
      unsigned digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
      } else {
        return std::nullopt;
      }
      value = value * (hex ? 16 : 10) + digit;
      if (value >= 0x80) return std::nullopt;  // only ASCII has one CP932 form for sure
    }
    if (value >= 0x20) return static_cast<char>(value);
  }
  return std::nullopt;
}

// The first "<" or "&" at or after `from`.
std::size_t FindMarkup(std::string_view text, std::size_t from) {
  const std::string_view rest = text.substr(from);
  const void* lt = std::memchr(rest.data(), '<', rest.size());
  const std::size_t end = lt == nullptr ? rest.size() : static_cast<const char*>(lt) - rest.data();
  const void* amp = std::memchr(rest.data(), '&', end);
  if (amp != nullptr)
    return from + static_cast<std::size_t>(static_cast<const char*>(amp) - rest.data());
  return lt == nullptr ? std::string_view::npos : from + end;
}

// Appends a run of text that markup (or a literal "<" or "&") follows. A lead
// byte at its end has no second byte in the run: it is no character, and
// kept it would pair with the first byte after the markup.
void AppendRun(std::string_view run, std::string& out) {
  std::size_t leads = 0;
  while (leads < run.size() &&
         platform::IsLeadByte(static_cast<unsigned char>(run[run.size() - leads - 1]))) {
    ++leads;
  }
  out.append(run.substr(0, run.size() - leads % 2));
}

// '<', '>' and '&' are below 0x40 and so never the second byte of a CP932
// character: a byte search for them finds only characters of their own.
}  // namespace

void AppendVisible(std::string_view markup, std::string& out) {
  std::size_t pos = 0;
  while (pos < markup.size()) {
    const std::size_t special = FindMarkup(markup, pos);
    if (special == std::string_view::npos) {
      out.append(markup.substr(pos));
      return;
    }
    AppendRun(markup.substr(pos, special - pos), out);
    pos = special;
    if (markup[pos] == '<') {
      const bool tagLike =
          pos + 1 < markup.size() &&
          (IsAsciiLetter(static_cast<unsigned char>(markup[pos + 1])) || markup[pos + 1] == '/' ||
           markup[pos + 1] == '!' || markup[pos + 1] == '?');
      const std::size_t close = tagLike ? markup.find('>', pos + 1) : std::string_view::npos;
      if (close == std::string_view::npos) {
        out.push_back('<');
        ++pos;
      } else {
        pos = close + 1;
      }
      continue;
    }
    const std::size_t semicolon = markup.substr(pos + 1, kMaxEntityBytes).find(';');
    const std::optional<char> c = semicolon == std::string_view::npos
                                      ? std::nullopt
                                      : DecodeEntity(markup.substr(pos + 1, semicolon));
    if (c) {
      out.push_back(*c);
      pos += semicolon + 2;
    } else {
      out.push_back('&');
      ++pos;
    }
  }
}

// Control characters would break a line of output; they show as spaces.
void BlankControls(std::string& text, std::size_t from) {
  // Nearly every text has none: one pass without stepping by characters says so.
  unsigned char any = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    any |= static_cast<unsigned char>(c < 0x20) | static_cast<unsigned char>(c == 0x7F);
  }
  if (any == 0) return;
  for (std::size_t i = from; i < text.size(); i += platform::CharLength(text, i)) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) text[i] = ' ';
  }
}

std::string VisibleText(std::string_view markup) {
  std::string out;
  AppendVisible(markup, out);
  return out;
}

std::string ShownText(std::string_view markup) {
  std::string out = VisibleText(markup);
  BlankControls(out);
  return out;
}

}  // namespace brisca::core
