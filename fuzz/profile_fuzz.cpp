// The profile engine on any settings file: reads stay within the caller's
// buffer on character boundaries, a write that is accepted reads back, other
// keys keep their values, a refused write leaves the file byte for byte, and a
// batch leaves the same bytes as single writes. The input is the file itself;
// the names written are taken raw from its lines (untrimmed, as a caller
// might pass them), so any settings file is a seed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/cp932.h"
#include "platform/profile_file.h"

namespace brisca {
namespace {

using platform::EqualsIgnoringAsciiCase;

constexpr std::size_t kLargeBuffer = 1 << 16;
constexpr std::size_t kMaxNames = 6;

// The value, or nullopt when the key is missing: two reads with different
// defaults tell a missing key from a value that equals a default.
std::optional<std::string> Value(const std::filesystem::path& file, std::string_view section,
                                 std::string_view key) {
  std::string first = platform::ReadProfileString(file, section, key, "\x01", kLargeBuffer);
  if (first != "\x01") return first;
  if (platform::ReadProfileString(file, section, key, "\x02", kLargeBuffer) == "\x02") {
    return std::nullopt;
  }
  return first;
}

bool IsFileBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view Trim(std::string_view s, bool spacesOnly) {
  const auto blank = [&](char c) { return spacesOnly ? c == ' ' : IsFileBlank(c); };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// What a read gives back for a written value: blanks trimmed, one pair of
// surrounding quotes removed.
std::string AsRead(std::string_view value) {
  value = Trim(value, false);
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

void AddOnce(std::vector<std::string>& names, std::string_view name) {
  if (names.size() < kMaxNames && std::find(names.begin(), names.end(), name) == names.end()) {
    names.emplace_back(name);
  }
}

struct Names {
  std::vector<std::string> sections{"s"};
  std::vector<std::string> keys{"k"};
  std::vector<std::string> values{"v"};
};

// Raw pieces of the lines, byte for byte: what stands between "[" and the
// first "]" byte, before the first "=", after it.
Names NamesOf(std::string_view file) {
  Names names;
  for (std::string_view line : fuzz::RawLines(file)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t open = line.find('[');
    if (open != std::string_view::npos && Trim(line.substr(0, open), false).empty()) {
      AddOnce(names.sections, line.substr(open + 1, line.find(']', open + 1) - open - 1));
    }
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
      AddOnce(names.keys, line.substr(0, equals));
      AddOnce(names.values, line.substr(equals + 1));
    }
  }
  return names;
}

bool SameName(std::string_view a, std::string_view b) {
  return EqualsIgnoringAsciiCase(Trim(a, true), Trim(b, true));
}

void CheckReads(const std::filesystem::path& file, const Names& names) {
  for (const auto& section : names.sections) {
    for (const auto& key : names.keys) {
      for (const std::size_t buffer :
           {std::size_t{0}, std::size_t{1}, std::size_t{5}, platform::kDefaultProfileBuffer}) {
        const std::string value = platform::ReadProfileString(file, section, key, "d", buffer);
        FUZZ_CHECK(value.size() + 1 <= std::max<std::size_t>(buffer, 1));
        // A cut value never ends inside a double-byte character.
        const std::string whole =
            platform::ReadProfileString(file, section, key, "d", kLargeBuffer);
        FUZZ_CHECK(whole.compare(0, value.size(), value) == 0);
        FUZZ_CHECK(platform::CutAtBoundary(whole, value.size()) == value);
      }
      platform::ReadProfileInt(file, section, key, -1);
    }
    const auto keys = platform::ReadProfileKeys(file, section);
    for (const auto& key : keys) {
      FUZZ_CHECK(Value(file, section, key).has_value());
    }
  }
}

struct Known {
  std::string section;
  std::string key;
  std::optional<std::string> value;
};

std::vector<Known> Snapshot(const std::filesystem::path& file, const Names& names) {
  std::vector<Known> known;
  for (const auto& section : names.sections) {
    for (const auto& key : platform::ReadProfileKeys(file, section)) {
      known.push_back({section, key, Value(file, section, key)});
    }
  }
  return known;
}

void CheckWrite(const std::filesystem::path& file, const std::string& section,
                const std::string& key, const std::optional<std::string>& value) {
  const Names names = NamesOf(fuzz::ReadBytes(file));
  const std::string before = fuzz::ReadBytes(file);
  const auto known = Snapshot(file, names);
  const bool ok = platform::WriteProfileString(file, section, key, value);
  if (!ok) {
    FUZZ_CHECK(fuzz::ReadBytes(file) == before);
    return;
  }
  const auto read = Value(file, section, key);
  FUZZ_CHECK(value ? read == AsRead(*value) : !read);
  for (const auto& k : known) {
    if (SameName(k.section, section) && SameName(k.key, key)) continue;
    FUZZ_CHECK(Value(file, k.section, k.key) == k.value);
  }
}

}  // namespace
}  // namespace brisca

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisca;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto& dir = fuzz::ScratchDir();
  const auto file = dir / "s.ini";
  fuzz::WriteBytes(file, bytes);
  const Names names = NamesOf(bytes);
  CheckReads(file, names);

  // The last names the file holds, as they stand, then a few writes chosen by
  // the input: values, deletions.
  CheckWrite(file, names.sections.back(), names.keys.back(), names.values.back());
  const std::uint32_t choice = fuzz::Mix(bytes);
  for (int round = 0; round < 2; ++round) {
    const std::uint32_t c = choice >> (round * 11);
    const auto& section = names.sections[c % names.sections.size()];
    const auto& key = names.keys[(c >> 3) % names.keys.size()];
    std::optional<std::string> value = names.values[(c >> 6) % names.values.size()];
    if (((c >> 9) & 3) == 3) value.reset();
    CheckWrite(file, section, key, value);
  }

  // A batch leaves the bytes the same single writes leave.
  const auto single = dir / "single.ini";
  const auto batched = dir / "batch.ini";
  fuzz::WriteBytes(single, bytes);
  fuzz::WriteBytes(batched, bytes);
  bool singleOk = true;
  platform::ProfileBatch batch(batched);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& section = names.sections[(choice + i) % names.sections.size()];
    const auto& key = names.keys[(choice / 7 + i) % names.keys.size()];
    const auto& value = names.values[i % names.values.size()];
    singleOk = platform::WriteProfileString(single, section, key, value) && singleOk;
    batch.WriteString(section, key, value);
  }
  FUZZ_CHECK(batch.Commit() == singleOk);
  FUZZ_CHECK(fuzz::ReadBytes(single) == fuzz::ReadBytes(batched));
  return 0;
}
