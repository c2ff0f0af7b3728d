#include "platform/profile_file.h"

#include <map>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/cp932.h"

namespace brisca::platform {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// One line of the file as it stands, with the line end it had ("\r\n", "\n",
// "\r", or nothing for a last line without one), so an edit rewrites only the
// lines it touches.
struct Line {
  std::string text;
  std::string_view end;
};

enum class LineKind { Other, Section, Key };

struct Parsed {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed (quotes still on)
};

// Bytes of profile files whose display-state commit waits for
// FlushProfileWrites (see SetProfileWriteScheduler). The viewer runs its
// settings on one thread, so no lock guards them.
struct WaitingWrites {
  std::map<std::filesystem::path, std::string> files;
  std::function<void()> schedule;
};

WaitingWrites& Waiting() {
  static WaitingWrites waiting;
  return waiting;
}

constexpr bool IsFileBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view TrimFileBlanks(std::string_view s) {
  while (!s.empty() && IsFileBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsFileBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The names the callers pass lose spaces only, never tabs.
std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

Parsed ParseLine(std::string_view line) {
  Parsed result;
  std::size_t start = 0;
  while (start < line.size() && IsFileBlank(line[start])) ++start;
  if (start == line.size()) return result;
  if (line[start] == '[') {
    // The name ends at the first real ']' (not the second byte of ゾ or 従);
    // a line without one still opens the section, and what follows ']' is
    // ignored.
    const std::string_view rest = line.substr(start + 1);
    const std::size_t close = Find(rest, "]");
    result.kind = LineKind::Section;
    result.name = TrimFileBlanks(rest.substr(0, close));
    return result;
  }
  if (line[start] == ';') return result;
  // '=' is never the second byte of a double-byte character.
  const std::size_t equals = line.find('=', start);
  if (equals == std::string_view::npos) return result;
  result.kind = LineKind::Key;
  result.name = TrimFileBlanks(line.substr(start, equals - start));
  result.value = TrimFileBlanks(line.substr(equals + 1));
  return result;
}

std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::uint32_t ParseUnsigned(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsFileBlank(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::uint32_t value = 0;  // unsigned arithmetic wraps modulo 2^32, as wanted
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0');
    ++pos;
  }
  return negative ? 0u - value : value;
}

std::string DefaultValue(std::string_view def, std::size_t bufferSize) {
  while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
  if (bufferSize == 0) return {};
  return std::string(CutAtBoundary(def, bufferSize - 1));
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The reader trims tabs and vertical tabs from names as well as spaces;
// callers' names lose spaces only, so other blanks at either end would make
// a name that is never found again.
bool HasOuterFileBlank(std::string_view s) {
  return !s.empty() && (IsFileBlank(s.front()) || IsFileBlank(s.back()));
}

}  // namespace

// The file held as lines; every read and write of the module goes through it.
struct ProfileBatch::Impl {
  std::filesystem::path file;
  std::vector<Line> lines;
  bool readable = true;  // false when the path exists but cannot be read (a folder)
  bool changed = false;
  bool refused = false;  // a write of the batch was refused (see Write)

  void Load() {
    std::string bytes;
    lines.clear();
    const auto waiting = Waiting().files.find(file);
    if (waiting != Waiting().files.end()) {
      bytes = waiting->second;
    } else if (!ReadWholeFile(file, bytes, kMaxProfileFileBytes)) {
      std::error_code ec;
      readable = !std::filesystem::exists(file, ec) && !ec;
      return;
    }
    std::size_t pos = 0;
    const std::size_t size = bytes.size();
    lines.reserve(size / 16 + 1);
    while (pos < size) {
      std::size_t stop = bytes.find_first_of("\r\n", pos);
      if (stop == std::string::npos) {
        lines.push_back({bytes.substr(pos), {}});
        break;
      }
      std::string_view end = "\n";
      std::size_t next = stop + 1;
      if (bytes[stop] == '\r') {
        if (next < size && bytes[next] == '\n') {
          end = kCrLf;
          ++next;
        } else {
          end = "\r";
        }
      }
      lines.push_back({bytes.substr(pos, stop - pos), end});
      pos = next;
    }
  }

  std::string Serialize() const {
    std::size_t total = 0;
    for (const auto& line : lines) total += line.text.size() + line.end.size();
    std::string bytes;
    bytes.reserve(total);
    for (const auto& line : lines) {
      bytes += line.text;
      bytes += line.end;
    }
    return bytes;
  }

  // Index of the first section line named `section`, or npos.
  std::size_t FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Parsed p = ParseLine(lines[i].text);
      if (p.kind == LineKind::Section && EqualsIgnoringAsciiCase(p.name, section)) return i;
    }
    return kNpos;
  }

  // Index of the first key line named `key` in the section that starts at
  // line `sectionLine`, or npos. `lastKey` receives the last key line of the
  // section (or the section line when it has no keys).
  std::size_t FindKey(std::size_t sectionLine, std::string_view key, std::size_t* lastKey) const {
    if (lastKey != nullptr) *lastKey = sectionLine;
    for (std::size_t i = sectionLine + 1; i < lines.size(); ++i) {
      const Parsed p = ParseLine(lines[i].text);
      if (p.kind == LineKind::Section) break;
      if (p.kind != LineKind::Key) continue;
      if (EqualsIgnoringAsciiCase(p.name, key)) return i;
      if (lastKey != nullptr) *lastKey = i;
    }
    return kNpos;
  }

  // The trimmed value with its quotes removed; nullopt when missing.
  std::optional<std::string_view> Lookup(std::string_view section, std::string_view key) const {
    const std::size_t s = FindSection(TrimSpaces(section));
    if (s == kNpos) return std::nullopt;
    const std::size_t k = FindKey(s, TrimSpaces(key), nullptr);
    if (k == kNpos) return std::nullopt;
    return StripQuotes(ParseLine(lines[k].text).value);
  }

  // A line that had no line end (the file's last) gets one before anything
  // follows it or when it is rewritten.
  void EndLine(std::size_t i) {
    if (lines[i].end.empty()) lines[i].end = kCrLf;
  }

  bool Write(std::string_view section, std::string_view key,
             std::optional<std::string_view> value) {
    section = TrimSpaces(section);
    key = TrimSpaces(key);
    // A name or value that would split into other lines, or a key that would
    // read back as a section, a comment or another key, is refused rather
    // than written as something else.
    if (HasLineBreak(section) || Find(section, "]") != kNpos) return false;
    if (HasOuterFileBlank(section) || EndsInLoneLeadByte(section)) return false;
    if (HasLineBreak(key) || key.find('=') != std::string_view::npos) return false;
    if (HasOuterFileBlank(key)) return false;
    if (!key.empty() && (key.front() == '[' || key.front() == ';')) return false;
    if (value && HasLineBreak(*value)) return false;

    const std::size_t s = FindSection(section);
    if (s == kNpos) {
      if (!value) return true;
      if (!lines.empty()) EndLine(lines.size() - 1);
      std::string sectionLine("[");
      sectionLine.append(section).append("]");
      std::string keyLine(key);
      keyLine.append("=").append(*value);
      lines.push_back({std::move(sectionLine), kCrLf});
      lines.push_back({std::move(keyLine), kCrLf});
      changed = true;
      return true;
    }
    std::size_t lastKey = s;
    const std::size_t k = FindKey(s, key, &lastKey);
    if (k == kNpos) {
      if (!value) return true;
      EndLine(lastKey);
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1),
                   Line{std::string(key) + "=" + std::string(*value), kCrLf});
      changed = true;
      return true;
    }
    if (!value) {
      // Every line of the key goes: with one left, the key would still read.
      for (std::size_t i = k; i != kNpos; i = FindKey(s, key, nullptr)) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      }
      changed = true;
      return true;
    }
    // The key keeps the spelling it has in the file.
    std::string text(ParseLine(lines[k].text).name);
    text += '=';
    text += *value;
    if (text != lines[k].text || lines[k].end.empty()) {
      lines[k].text = std::move(text);
      EndLine(k);
      changed = true;
    }
    return true;
  }

  void DeleteSection(std::string_view section) {
    const std::size_t s = FindSection(TrimSpaces(section));
    if (s == kNpos) return;
    // The section line and its key lines go; comments and other lines stay.
    std::size_t out = s;
    std::size_t i = s + 1;
    for (; i < lines.size(); ++i) {
      const Parsed p = ParseLine(lines[i].text);
      if (p.kind == LineKind::Section) break;
      if (p.kind == LineKind::Key) continue;
      lines[out++] = std::move(lines[i]);
    }
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(out),
                lines.begin() + static_cast<std::ptrdiff_t>(i));
    changed = true;
  }

  std::vector<std::string> Keys(std::string_view section) const {
    std::vector<std::string> keys;
    const std::size_t s = FindSection(TrimSpaces(section));
    if (s == kNpos) return keys;
    for (std::size_t i = s + 1; i < lines.size(); ++i) {
      const Parsed p = ParseLine(lines[i].text);
      if (p.kind == LineKind::Section) break;
      if (p.kind != LineKind::Key) continue;
      bool seen = false;
      for (const auto& k : keys) seen = seen || EqualsIgnoringAsciiCase(k, p.name);
      if (!seen) keys.emplace_back(p.name);
    }
    return keys;
  }

  bool Save(Durability durability) {
    if (!readable) return false;
    if (changed) {
      WaitingWrites& waiting = Waiting();
      if (durability == Durability::Rename && waiting.schedule) {
        waiting.files[file] = Serialize();
        changed = false;
        waiting.schedule();
        return !refused;
      }
      if (!WriteFileAtomically(file, Serialize(), durability)) return false;
      // The batch read the waiting bytes and wrote them with its own.
      waiting.files.erase(file);
      changed = false;
    }
    return !refused;
  }
};

ProfileBatch::ProfileBatch(std::filesystem::path file) : m_impl(new Impl) {
  m_impl->file = std::move(file);
  m_impl->Load();
}

ProfileBatch::~ProfileBatch() { delete m_impl; }

std::string ProfileBatch::ReadString(std::string_view section, std::string_view key,
                                     std::string_view def, std::size_t bufferSize) const {
  const auto value = m_impl->Lookup(section, key);
  if (!value) return DefaultValue(def, bufferSize);
  if (bufferSize == 0) return {};
  return std::string(CutAtBoundary(*value, bufferSize - 1));
}

std::uint32_t ProfileBatch::ReadInt(std::string_view section, std::string_view key,
                                    std::int32_t def) const {
  const auto value = m_impl->Lookup(section, key);
  if (!value) return static_cast<std::uint32_t>(def);
  return ParseUnsigned(*value);
}

void ProfileBatch::WriteString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value) {
  if (!m_impl->Write(section, key, value)) m_impl->refused = true;
}

void ProfileBatch::DeleteSection(std::string_view section) { m_impl->DeleteSection(section); }

std::vector<std::string> ProfileBatch::ReadKeys(std::string_view section) const {
  return m_impl->Keys(section);
}

bool ProfileBatch::Commit(Durability durability) { return m_impl->Save(durability); }

void SetProfileWriteScheduler(std::function<void()> schedule) {
  Waiting().schedule = std::move(schedule);
}

bool FlushProfileWrites() {
  bool written = true;
  auto& files = Waiting().files;
  for (auto it = files.begin(); it != files.end();) {
    if (WriteFileAtomically(it->first, it->second, Durability::Rename)) {
      it = files.erase(it);
    } else {
      written = false;
      ++it;
    }
  }
  return written;
}

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view def, std::size_t bufferSize) {
  return ProfileBatch(file).ReadString(section, key, def, bufferSize);
}

std::uint32_t ReadProfileInt(const std::filesystem::path& file, std::string_view section,
                             std::string_view key, std::int32_t def) {
  return ProfileBatch(file).ReadInt(section, key, def);
}

bool WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::optional<std::string_view> value) {
  ProfileBatch batch(file);
  batch.WriteString(section, key, value);
  return batch.Commit();
}

bool DeleteProfileSection(const std::filesystem::path& file, std::string_view section) {
  ProfileBatch batch(file);
  batch.DeleteSection(section);
  return batch.Commit();
}

std::vector<std::string> ReadProfileKeys(const std::filesystem::path& file,
                                         std::string_view section) {
  return ProfileBatch(file).ReadKeys(section);
}

}  // namespace brisca::platform
