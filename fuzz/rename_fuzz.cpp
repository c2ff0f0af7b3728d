// The start-up rename file on any bytes: an entry that is added leaves the
// file ending in one "[Rename]" section that holds the earlier entries and
// the new line, which the profile functions find and a second append keeps;
// the rest of the file keeps its lines; nothing added means nothing changed.
// The input is the file itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/cp932.h"
#include "platform/delayed_delete.h"
#include "platform/profile_file.h"

namespace brisca {
namespace {

constexpr std::string_view kSection = "[Rename]\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

// Where the section lines named Rename (in any letter case) start, as the
// profile functions see section lines.
std::vector<std::size_t> RenameSections(std::string_view bytes) {
  std::vector<std::size_t> starts;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t stop = bytes.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) stop = bytes.size();
    std::string_view line = bytes.substr(pos, stop - pos);
    const std::size_t start = pos;
    pos = stop + 1;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() != '[') continue;
    std::string_view name = line.substr(1, platform::Find(line.substr(1), "]"));
    while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    if (platform::EqualsIgnoringAsciiCase(name, "Rename")) starts.push_back(start);
  }
  return starts;
}

}  // namespace
}  // namespace brisca

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisca;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto file = fuzz::ScratchDir() / "WININIT.INI";
  fuzz::WriteBytes(file, bytes);

  const std::string first = "/tmp/brisca/setup";
  if (!platform::AppendRenameEntry(file, first)) {
    FUZZ_CHECK(fuzz::ReadBytes(file) == bytes);
    return 0;
  }
  const std::string once = fuzz::ReadBytes(file);
  const auto sections = RenameSections(once);
  FUZZ_CHECK(sections.size() == 1);
  const std::size_t section = sections[0];
  FUZZ_CHECK(once.compare(section, kSection.size(), kSection) == 0);
  FUZZ_CHECK(section == 0 || once[section - 1] == '\n');
  const std::string_view tail = std::string_view(once).substr(section);
  const std::string entry = "NUL=" + first + "\r\n";
  FUZZ_CHECK(tail.size() >= entry.size() && tail.substr(tail.size() - entry.size()) == entry);
  FUZZ_CHECK(platform::ReadProfileKeys(file, "Rename").size() >= 1);
  // What lies before the section was in the file before, in order.
  const std::string_view head = std::string_view(once).substr(0, section);
  std::size_t from = 0;
  for (std::size_t pos = 0; pos < head.size();) {
    std::size_t stop = head.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) stop = head.size();
    const std::string_view text = head.substr(pos, stop - pos);
    pos = stop + 1;
    const std::size_t at = bytes.find(text, from);
    FUZZ_CHECK(at != std::string_view::npos);
    from = at + text.size();
  }

  // A second entry keeps the first.
  const std::string second = "/tmp/brisca/other setup";
  if (!platform::AppendRenameEntry(file, second)) return 0;
  const std::string twice = fuzz::ReadBytes(file);
  FUZZ_CHECK(twice.size() > once.size());
  FUZZ_CHECK(twice.compare(0, once.size(), once) == 0);
  FUZZ_CHECK(twice.substr(once.size()) == "NUL=" + second + "\r\n");
  return 0;
}
