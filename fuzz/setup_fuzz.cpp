// The setup file and the uninstall entry on any bytes: every entry that is
// accepted names a file strictly inside its base folder (the setup folder for
// sources, the install, Windows or system folder for destinations), shortcut
// targets stay inside the install folder, and the proposed install folder is
// an absolute folder path. The input is the setup file; a line
// ";uninstall=..." in it becomes the earlier installation's uninstall
// command, so the shipped setup file is a seed as it is.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/profile_file.h"
#include "platform/registry_store.h"
#include "setup/setup_file.h"

namespace brisca {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUninstallLine = ";uninstall=";

// True when `path` lies strictly inside `base` (both absolute, "/" separated),
// judged on the text alone as the installer acts on it.
bool StrictlyInside(const std::string& path, const std::string& base) {
  const fs::path normal = fs::path(path).lexically_normal();
  const fs::path root = fs::path(base).lexically_normal();
  const fs::path rel = normal.lexically_relative(root);
  if (rel.empty() || rel == ".") return false;
  for (const auto& part : rel) {
    if (part == "..") return false;
  }
  return true;
}

bool InsideOrSame(const std::string& path, const std::string& base) {
  const fs::path rel =
      fs::path(path).lexically_normal().lexically_relative(fs::path(base).lexically_normal());
  if (rel.empty()) return false;
  for (const auto& part : rel) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace
}  // namespace brisca

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisca;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto& scratch = fuzz::ScratchDir();
  const fs::path folder = scratch / "media";
  fs::create_directories(folder);
  fuzz::WriteBytes(folder / "setup.INF", bytes);

  const auto command = setup::ParseCommandLine(bytes.substr(0, bytes.find('\n')));
  if (command.mode != setup::SetupMode::RemovalRun) FUZZ_CHECK(command.programPath.empty());

  auto ctx = setup::MakeContext((folder / "setup").string());
  std::error_code ec;
  fs::remove(scratch / "registry" / "HKEY_LOCAL_MACHINE.reg", ec);
  for (const auto line : fuzz::RawLines(bytes)) {
    if (line.substr(0, kUninstallLine.size()) != kUninstallLine) continue;
    // The uninstall entry of an earlier installation under the same folder name.
    const std::string folderName(
        platform::ReadProfileString(ctx.SetupFilePath(), "Install", "Folder", ""));
    platform::RegWriteString(
        platform::RegRoot::LocalMachine,
        std::string(setup::kUninstallKeyPrefix) +
            (folderName.substr(0, 1) == "\\" ? folderName.substr(1) : folderName),
        "UninstallString", line.substr(kUninstallLine.size()));
    break;
  }
  if (!setup::ReadSetupFile(ctx)) return 0;
  FUZZ_CHECK(!ctx.installFolder.empty() && ctx.installFolder.front() == '/' &&
             ctx.installFolder.back() == '/');
  FUZZ_CHECK(ctx.iconName.empty() || setup::StaysInside(ctx.iconName));

  for (int index = -1; index <= ctx.installCount + 1; ++index) {
    const auto entry = setup::ResolveInstallEntry(ctx, index);
    if (!entry.ok) continue;
    FUZZ_CHECK(StrictlyInside(ctx.setupFolder + entry.source, ctx.setupFolder));
    FUZZ_CHECK(StrictlyInside(entry.destination, entry.base));
    FUZZ_CHECK(entry.destination.compare(0, entry.base.size(), entry.base) == 0);
  }
  for (int index = 1; index <= ctx.groupCount + 1; ++index) {
    const auto group = setup::ReadGroupEntry(ctx, index);
    if (!group.ok) continue;
    FUZZ_CHECK(InsideOrSame(group.target, ctx.installFolder));
    FUZZ_CHECK(!group.name.empty() && group.name.find('/') == std::string::npos &&
               group.name != "." && group.name != "..");
  }
  return 0;
}
