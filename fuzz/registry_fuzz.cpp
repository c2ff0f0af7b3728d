// The registry store on any root file: values written read back with their
// type, other values keep theirs, deleting a key takes exactly what lies
// under it, and a refused write leaves the file byte for byte. The input is
// the HKEY_CURRENT_USER file; key paths and value names are taken raw from
// its lines, so any exported file is a seed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/cp932.h"
#include "platform/registry_store.h"

namespace brisca {
namespace {

using platform::RegRoot;

constexpr RegRoot kRoot = RegRoot::CurrentUser;
constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
// Every name pair is read before and after each change: few names keep a run fast.
constexpr std::size_t kMaxKeys = 5;
constexpr std::size_t kMaxValues = 4;

void AddOnce(std::vector<std::string>& names, std::string_view name, std::size_t most) {
  if (names.size() >= most) return;
  for (const auto& n : names) {
    if (n == name) return;
  }
  names.emplace_back(name);
}

struct Names {
  std::vector<std::string> keys{"A", "A\\B"};
  std::vector<std::string> values{"", "v"};
  std::vector<std::string> texts{"x"};
};

// Raw pieces: the path after the root name of a key line (up to its last "]"
// byte), the quoted text of value lines without their escapes.
Names NamesOf(std::string_view file) {
  Names names;
  for (std::string_view line : fuzz::RawLines(file)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kRootName.size() + 2 && line.front() == '[') {
      std::string_view path = line.substr(kRootName.size() + 2);
      path = path.substr(0, path.rfind(']'));
      AddOnce(names.keys, path, kMaxKeys);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = line.substr(0, equals);
    if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
    AddOnce(names.values, name, kMaxValues);
    std::string_view text = line.substr(equals + 1);
    if (text.size() >= 2 && text.front() == '"') text = text.substr(1, text.size() - 2);
    AddOnce(names.texts, text, kMaxValues);
  }
  return names;
}

struct Seen {
  std::optional<std::string> text;
  std::optional<std::uint32_t> dword;
  bool exists = false;
};

Seen Look(const std::string& key, const std::string& value) {
  return {platform::RegReadString(kRoot, key, value), platform::RegReadDword(kRoot, key, value),
          platform::RegKeyExists(kRoot, key)};
}

bool operator==(const Seen& a, const Seen& b) {
  return a.text == b.text && a.dword == b.dword && a.exists == b.exists;
}

// Levels of a key path as the store splits it, for comparing which keys an
// operation may touch.
std::vector<std::string> Levels(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t stop = platform::Find(path, "\\", start);
    if (stop == platform::kNpos) stop = path.size();
    if (stop > start) parts.emplace_back(path.substr(start, stop - start));
    start = stop + 1;
  }
  return parts;
}

bool Under(const std::vector<std::string>& key, const std::vector<std::string>& base) {
  if (key.size() < base.size()) return false;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (!platform::EqualsIgnoringAsciiCase(key[i], base[i])) return false;
  }
  return true;
}

}  // namespace
}  // namespace brisca

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisca;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto file = fuzz::ScratchDir() / "registry" / (std::string(kRootName) + ".reg");
  fuzz::WriteBytes(file, bytes);
  const Names names = NamesOf(bytes);

  std::uint32_t choice = fuzz::Mix(bytes);
  for (int round = 0; round < 3; ++round, choice = choice * 2654435761u + 1) {
    // The first round writes the last names the file holds, as they stand.
    const bool last = round == 0;
    const std::string& key = last ? names.keys.back() : names.keys[choice % names.keys.size()];
    const std::string& value =
        last ? names.values.back() : names.values[(choice >> 4) % names.values.size()];
    const std::string& text =
        last ? names.texts.back() : names.texts[(choice >> 8) % names.texts.size()];
    std::vector<std::pair<std::pair<std::string, std::string>, Seen>> before;
    for (const auto& k : names.keys) {
      for (const auto& v : names.values) before.push_back({{k, v}, Look(k, v)});
    }
    const std::string was = fuzz::ReadBytes(file);
    const auto target = Levels(key);
    const int op = last ? 0 : static_cast<int>((choice >> 12) % 5);
    bool ok = false;
    switch (op) {
      case 0:
        ok = platform::RegWriteString(kRoot, key, value, text);
        if (ok) FUZZ_CHECK(platform::RegReadString(kRoot, key, value) == text);
        if (ok) FUZZ_CHECK(!platform::RegReadDword(kRoot, key, value));
        break;
      case 1:
        ok = platform::RegWriteDword(kRoot, key, value, choice);
        if (ok) FUZZ_CHECK(platform::RegReadDword(kRoot, key, value) == choice);
        break;
      case 2:
        ok = platform::RegCreateKey(kRoot, key);
        if (ok) FUZZ_CHECK(platform::RegKeyExists(kRoot, key));
        break;
      case 3:
        ok = platform::RegDeleteValue(kRoot, key, value);
        if (ok) FUZZ_CHECK(!platform::RegReadString(kRoot, key, value));
        if (ok) FUZZ_CHECK(!platform::RegReadDword(kRoot, key, value));
        break;
      default:
        ok = platform::RegDeleteKey(kRoot, key);
        if (ok) FUZZ_CHECK(!platform::RegKeyExists(kRoot, key));
        break;
    }
    if (!ok) {
      FUZZ_CHECK(fuzz::ReadBytes(file) == was);
      continue;
    }
    // Values elsewhere keep what they held.
    for (const auto& [where, seen] : before) {
      const auto levels = Levels(where.first);
      if (op == 4 && Under(levels, target)) continue;
      const bool sameKey = levels.size() == target.size() && Under(levels, target);
      if (sameKey && platform::EqualsIgnoringAsciiCase(where.second, value)) continue;
      Seen now = Look(where.first, where.second);
      // Writing or creating a key makes it and its parents exist.
      if (op <= 2 && Under(target, levels)) now.exists = seen.exists;
      FUZZ_CHECK(now == seen);
    }
  }
  return 0;
}
