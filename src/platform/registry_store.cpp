/*
 * Keeps each registry root as one text file that each reading or changing call loads whole into a
 * Store, changes in memory and writes back whole. A Store parses the file into a list of keys,
 * each holding its path below the root and its values; lookups walk that list comparing each path
 * level without ASCII case, so there is no index to keep in step. Writes go through WriteValue,
 * which checks the path and texts before loading anything. Save sorts the keys, emits REGEDIT4
 * text with CR LF line ends, and refuses when the file exists but could not be read.
 */
#include "platform/registry_store.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/cp932.h"

namespace brisca::platform {
namespace {

// The first line Save writes; Parse does not look for it, since a line that is neither a key line
// nor a value line under one is skipped.
constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kCrLf = "\r\n";

// Gives both the file name and the first level of every key line; the return after the switch
// serves only a value outside the enum.
std::string_view RootName(RegRoot root) {
  switch (root) {
    case RegRoot::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case RegRoot::CurrentUser:
      return "HKEY_CURRENT_USER";
    case RegRoot::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
  }
  return "HKEY_LOCAL_MACHINE";
}

// Other keeps the data after '=' byte for byte (hex: or anything unrecognised), so Save writes it
// back unchanged though no read returns it.
enum class ValueType { Dword, String, Other };

struct Value {
  std::string name;  // empty for the default value ("@")
  ValueType type = ValueType::String;
  std::string text;  // string data, or the raw data of a type this store does not use
  std::uint32_t dword = 0;
};

// A key with its own line; parts is empty for the root itself, which a bare "[HKEY_...]" line or a
// write to an empty path yields.
struct Key {
  std::vector<std::string> parts;  // path below the root, one name per level
  std::vector<Value> values;
};

// A CR or LF inside a name or text would end the line early when the file is read back, so writes
// refuse them.
bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Splits a key path at its "\" separators (never at the second byte of ソ or
// 表) and drops empty levels, so "A\\B\" and "A\B" name the same key.
std::vector<std::string> SplitPath(std::string_view path) {
  // Example: "A\B" gives "A" (start 0, stop 1), then "B" (start 2, no more separators, stop 3),
  // then start 4 ends the loop; an empty path gives no parts, which means the root. The <= lets
  // the text after the last separator count.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t stop = Find(path, "\\", start);
    if (stop == kNpos) stop = path.size();
    if (stop > start) parts.emplace_back(path.substr(start, stop - start));
    start = stop + 1;
  }
  return parts;
}

// Same key: same depth and every level equal ignoring ASCII case, so "Software\Foo" and
// "SOFTWARE\foo" match.
bool SameParts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!EqualsIgnoringAsciiCase(a[i], b[i])) return false;
  }
  return true;
}

// True when `key` is `base` or lies below it.
bool IsUnder(const std::vector<std::string>& key, const std::vector<std::string>& base) {
  // Levels are compared whole: {AB} is not under {A}; an empty base has every key under it.
  if (key.size() < base.size()) return false;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (!EqualsIgnoringAsciiCase(key[i], base[i])) return false;
  }
  return true;
}

// Lowers ASCII capitals only at the positions CharLength steps to; used as a sort key in Save and
// to match the "dword:" prefix.
std::string Folded(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); i += CharLength(out, i)) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
  }
  return out;
}

// Escapes only backslash and double quote, byte by byte, so Unquote restores the text exactly; a"b
// is written as "a\"b", and a double-byte character whose second byte is a backslash gains an
// escape that Unquote removes again.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Reads a quoted text at `pos` (which holds the opening quote); on success
// `pos` is left after the closing quote.
std::optional<std::string> Unquote(std::string_view line, std::size_t& pos) {
  // A backslash takes the next byte literally, whatever it is; a text with no closing quote gives
  // nullopt, and Parse then skips the line.
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = pos + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      out += line[++i];
    } else if (c == '"') {
      pos = i + 1;
      return out;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

// One trimmed value line: '@' or a quoted name, '=' with no blanks around it, then quoted string
// data, "dword:" with one to eight hex digits, or any other data kept raw. Example:
// "Size"=dword:0000012c gives a Dword of 300. Anything after the closing quote of string data is
// ignored.
std::optional<Value> ParseValue(std::string_view line) {
  Value value;
  std::size_t pos = 0;
  if (line.substr(0, 1) == "@") {
    pos = 1;
  } else {
    auto name = Unquote(line, pos);
    if (!name) return std::nullopt;
    value.name = std::move(*name);
  }
  if (pos >= line.size() || line[pos] != '=') return std::nullopt;
  ++pos;
  const std::string_view data = line.substr(pos);
  if (data.substr(0, 1) == "\"") {
    auto text = Unquote(line, pos);
    if (!text) return std::nullopt;
    value.type = ValueType::String;
    value.text = std::move(*text);
    return value;
  }
  // A bare "dword:" fails the size test and falls through to Other; nine or more digits or a
  // non-hex byte rejects the whole line.
  if (data.size() > 6 && Folded(data.substr(0, 6)) == "dword:") {
    const std::string digits(data.substr(6));
    if (digits.size() > 8 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      return std::nullopt;
    }
    value.type = ValueType::Dword;
    value.dword = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    return value;
  }
  value.type = ValueType::Other;
  value.text = std::string(data);
  return value;
}

// One root's file, read whole and written whole.
class Store {
 public:
  // A missing file is an empty store that can be written. A file that exists but cannot be read,
  // or whose existence cannot be checked, marks the store unreadable, so Save refuses and the file
  // stays as it was.
  explicit Store(RegRoot root)
      : m_root(root), m_file(RegistryDir() / (std::string(RootName(root)) + ".reg")) {
    std::string bytes;
    if (!ReadWholeFile(m_file, bytes)) {
      std::error_code ec;
      m_readable = !std::filesystem::exists(m_file, ec) && !ec;
      return;
    }
    Parse(bytes);
  }

  // Linear search; the pointer is into m_keys, so any later push_back in CreateKey, DeleteKey or
  // Parse can leave it dangling.
  Key* FindKey(const std::vector<std::string>& parts) {
    for (auto& key : m_keys) {
      if (SameParts(key.parts, parts)) return &key;
    }
    return nullptr;
  }

  // A key exists when it has its own line or a key below it has one, so a
  // file written by hand without the parent lines reads the same.
  bool Exists(const std::vector<std::string>& parts) const {
    // The root always exists, even with no file.
    if (parts.empty()) return true;
    return std::any_of(m_keys.begin(), m_keys.end(),
                       [&](const Key& key) { return IsUnder(key.parts, parts); });
  }

  // Adds a line for each missing ancestor first, then the key, so Save writes every level:
  // creating A\B\C in an empty store adds {A}, {A,B} and {A,B,C}. The returned reference stays
  // valid only until m_keys grows again.
  Key& CreateKey(const std::vector<std::string>& parts) {
    for (std::size_t depth = 1; depth < parts.size(); ++depth) {
      const std::vector<std::string> parent(parts.begin(),
                                            parts.begin() + static_cast<std::ptrdiff_t>(depth));
      if (FindKey(parent) == nullptr) m_keys.push_back({parent, {}});
    }
    if (Key* key = FindKey(parts)) return *key;
    m_keys.push_back({parts, {}});
    return m_keys.back();
  }

  // An unreadable file counts as holding values, so RegRemoveEmptyRoots never deletes a file it
  // could not look into.
  bool HoldsValues() const {
    return !m_readable || std::any_of(m_keys.begin(), m_keys.end(),
                                      [](const Key& k) { return !k.values.empty(); });
  }
  const std::filesystem::path& File() const { return m_file; }

  void DeleteKey(const std::vector<std::string>& parts) {
    // A parent that exists only through this key (a file written by hand
    // without its line) stays: deleting a subkey never deletes its parent.
    if (parts.size() > 1) {
      const std::vector<std::string> parent(parts.begin(), parts.end() - 1);
      if (FindKey(parent) == nullptr) m_keys.push_back({parent, {}});
    }
    // One pass removes the key and every key below it: with {A}, {A,B} and {AB} present, deleting
    // {A} leaves only {AB}.
    std::erase_if(m_keys, [&](const Key& key) { return IsUnder(key.parts, parts); });
  }

  bool Save() {
    // Never writes over a file that exists but could not be read.
    if (!m_readable) return false;
    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    if (ec) return false;
    // Keys in path order, each level compared without letter case, so a
    // parent always stands before its subkeys as in an exported file.
    std::stable_sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) {
      const std::size_t n = std::min(a.parts.size(), b.parts.size());
      for (std::size_t i = 0; i < n; ++i) {
        const std::string fa = Folded(a.parts[i]);
        const std::string fb = Folded(b.parts[i]);
        if (fa != fb) return fa < fb;
      }
      return a.parts.size() < b.parts.size();
    });
    // The header line, then for each key a blank line, its bracketed full path from the root name
    // down, and its value lines, each ending in CR LF.
    std::string out(kHeader);
    out += kCrLf;
    for (const auto& key : m_keys) {
      out += kCrLf;
      out += '[';
      out += RootName(m_root);
      for (const auto& part : key.parts) {
        out += '\\';
        out += part;
      }
      out += ']';
      out += kCrLf;
      for (const auto& value : key.values) {
        out += value.name.empty() ? std::string("@") : Quote(value.name);
        out += '=';
        if (value.type == ValueType::Dword) {
          char digits[16];
          // Always eight lowercase hex digits, e.g. 300 becomes dword:0000012c, which ParseValue
          // reads back; 16 bytes hold the 14 characters and the terminator.
          std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(value.dword));
          out += digits;
        } else if (value.type == ValueType::String) {
          out += Quote(value.text);
        } else {
          out += value.text;
        }
        out += kCrLf;
      }
    }
    return WriteFileAtomically(m_file, out);
  }

 private:
  // Splits on CR, LF or CR LF and trims blanks at both ends. A '[' line selects the current key; a
  // malformed one or one of another root selects none, and the value lines after it are dropped
  // until the next valid key line. A repeated key line reuses the earlier Key, and a repeated
  // value name (ignoring case) replaces the earlier value in its place, so the last line's name
  // and data win while the first position stays.
  void Parse(std::string_view bytes) {
    Key* current = nullptr;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t stop = bytes.find_first_of("\r\n", pos);
      if (stop == std::string_view::npos) stop = bytes.size();
      std::string_view line = bytes.substr(pos, stop - pos);
      pos = stop + 1;
      if (stop < bytes.size() && bytes[stop] == '\r' && pos < bytes.size() && bytes[pos] == '\n') {
        ++pos;
      }
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      if (line.empty()) continue;
      if (line.front() == '[') {
        current = nullptr;
        // The name ends at a real ']' (not the second byte of ゾ or 従).
        if (FindLast(line, "]") != line.size() - 1) continue;
        auto parts = SplitPath(line.substr(1, line.size() - 2));
        // The first level must be this store's root name; a key line of another root is ignored.
        if (parts.empty() || !EqualsIgnoringAsciiCase(parts.front(), RootName(m_root))) continue;
        parts.erase(parts.begin());
        // current points into m_keys; it stays valid because m_keys grows only at key lines, where
        // current is set anew.
        current = FindKey(parts);
        if (current == nullptr) {
          m_keys.push_back({std::move(parts), {}});
          current = &m_keys.back();
        }
        continue;
      }
      if (current == nullptr) continue;
      auto value = ParseValue(line);
      if (!value) continue;
      auto same = std::find_if(current->values.begin(), current->values.end(), [&](const Value& v) {
        return EqualsIgnoringAsciiCase(v.name, value->name);
      });
      if (same != current->values.end()) {
        *same = std::move(*value);
      } else {
        current->values.push_back(std::move(*value));
      }
    }
  }

  RegRoot m_root;
  std::filesystem::path m_file;
  // False only when the file exists but could not be read, or its existence could not be checked.
  bool m_readable = true;
  // File order as read, new keys appended; Save sorts it in place.
  std::vector<Key> m_keys;
};

// Matches without ASCII case; an empty name finds the default value ("@").
Value* FindValue(Key& key, std::string_view name) {
  for (auto& value : key.values) {
    if (EqualsIgnoringAsciiCase(value.name, name)) return &value;
  }
  return nullptr;
}

// A key path the file can hold so that it reads back as the same key: no
// line break, and no level ending in a lone lead byte, which would pair with
// the "]" or "\" written after it.
bool IsStorablePath(std::string_view keyPath, const std::vector<std::string>& parts) {
  if (HasLineBreak(keyPath)) return false;
  return std::none_of(parts.begin(), parts.end(),
                      [](const std::string& part) { return EndsInLoneLeadByte(part); });
}

// The checks run before any Store is built, so a refused write neither reads nor changes the file.
// An existing value of the same name, ignoring case, is replaced and keeps its first spelling; its
// type may change, so a string overwritten through RegWriteDword becomes a dword.
bool WriteValue(RegRoot root, std::string_view keyPath, std::string_view valueName, Value value) {
  const auto parts = SplitPath(keyPath);
  if (!IsStorablePath(keyPath, parts) || HasLineBreak(valueName) || HasLineBreak(value.text)) {
    return false;
  }
  Store store(root);
  Key& key = store.CreateKey(parts);
  value.name = std::string(valueName);
  if (Value* old = FindValue(key, valueName)) {
    value.name = old->name;  // the first spelling stays
    *old = std::move(value);
  } else {
    key.values.push_back(std::move(value));
  }
  return store.Save();
}

// Returns a copy, so the Store can go out of scope; a key that exists only through its subkeys has
// no Key entry here and so no values.
std::optional<Value> ReadValue(RegRoot root, std::string_view keyPath, std::string_view valueName) {
  Store store(root);
  Key* key = store.FindKey(SplitPath(keyPath));
  if (key == nullptr) return std::nullopt;
  Value* value = FindValue(*key, valueName);
  if (value == nullptr) return std::nullopt;
  return *value;
}

}  // namespace

// Tries in order: $BRISCA_REGISTRY_DIR when non-empty, $XDG_CONFIG_HOME/brisca/registry when it is
// absolute, then <home>/.config/brisca/registry with home from $HOME or the password database.
// With neither, the result is the relative .config/brisca/registry.
std::filesystem::path RegistryDir() {
  const char* dir = std::getenv("BRISCA_REGISTRY_DIR");
  if (dir != nullptr && *dir != '\0') return dir;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is to be ignored, as the XDG rules say.
  if (config != nullptr && *config == '/')
    return std::filesystem::path(config) / "brisca" / "registry";
  const char* home = std::getenv("HOME");
  std::filesystem::path homeDir;
  if (home != nullptr && *home != '\0') {
    homeDir = home;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    homeDir = pw->pw_dir;
  }
  return homeDir / ".config" / "brisca" / "registry";
}

bool RegKeyExists(RegRoot root, std::string_view keyPath) {
  // A missing or unreadable file has no keys, so only the root exists then.
  return Store(root).Exists(SplitPath(keyPath));
}

bool RegCreateKey(RegRoot root, std::string_view keyPath) {
  const auto parts = SplitPath(keyPath);
  if (!IsStorablePath(keyPath, parts)) return false;
  Store store(root);
  // The root, or a key that already has its own line, returns true without rewriting the file.
  if (parts.empty() || store.FindKey(parts) != nullptr) return true;
  store.CreateKey(parts);
  return store.Save();
}

bool RegDeleteKey(RegRoot root, std::string_view keyPath) {
  const auto parts = SplitPath(keyPath);
  // The root itself is never deleted.
  if (parts.empty()) return false;
  Store store(root);
  // Nothing to delete counts as success and leaves the file untouched.
  if (!store.Exists(parts)) return true;
  store.DeleteKey(parts);
  return store.Save();
}

bool RegDeleteValue(RegRoot root, std::string_view keyPath, std::string_view valueName) {
  Store store(root);
  Key* key = store.FindKey(SplitPath(keyPath));
  // A missing key or value is success without a write; the key stays even when its last value
  // goes.
  if (key == nullptr || FindValue(*key, valueName) == nullptr) return true;
  std::erase_if(key->values,
                [&](const Value& v) { return EqualsIgnoringAsciiCase(v.name, valueName); });
  return store.Save();
}

bool RegWriteDword(RegRoot root, std::string_view keyPath, std::string_view valueName,
                   std::uint32_t value) {
  Value v;
  v.type = ValueType::Dword;
  v.dword = value;
  return WriteValue(root, keyPath, valueName, std::move(v));
}

bool RegWriteString(RegRoot root, std::string_view keyPath, std::string_view valueName,
                    std::string_view value) {
  Value v;
  v.type = ValueType::String;
  v.text = std::string(value);
  return WriteValue(root, keyPath, valueName, std::move(v));
}

std::optional<std::uint32_t> RegReadDword(RegRoot root, std::string_view keyPath,
                                          std::string_view valueName) {
  const auto value = ReadValue(root, keyPath, valueName);
  // A value of another type reads as missing.
  if (!value || value->type != ValueType::Dword) return std::nullopt;
  return value->dword;
}

std::optional<std::string> RegReadString(RegRoot root, std::string_view keyPath,
                                         std::string_view valueName) {
  const auto value = ReadValue(root, keyPath, valueName);
  if (!value || value->type != ValueType::String) return std::nullopt;
  return value->text;
}

void RegRemoveEmptyRoots() {
  // A root whose file does not exist loads as an empty store that holds no values, so remove runs
  // and finds nothing; errors land in ec and are not reported.
  for (RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser, RegRoot::ClassesRoot}) {
    Store store(root);
    std::error_code ec;
    if (!store.HoldsValues()) std::filesystem::remove(store.File(), ec);
  }
}

}  // namespace brisca::platform
