/*
 * Gives every fuzz target one private scratch folder per process and routes the program's side
 * effects into it. MakeScratch builds the folder, points HOME, XDG_CONFIG_HOME and
 * BRISCA_REGISTRY_DIR inside it, moves the working folder into its cwd folder and installs a port
 * that answers dialogs without a window. ScratchDir runs that setup once, on first call, before
 * targets write and read files there with WriteBytes and ReadBytes. Fail stops the run on a broken
 * property, and Mix turns input bytes into a repeatable number.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/message_port.h"

namespace brisca::fuzz {
namespace {

// Answers every question with its default button and shows nothing.
class SilentUiPort : public platform::UiPort {
 public:
  // Ok questions get Ok and Yes/No questions get No; the return after the switch covers a button
  // value outside the listed cases.
  platform::MsgResult ShowMessage(const platform::MessageRequest& request) override {
    switch (request.buttons) {
      case platform::MsgButtons::Ok:
      case platform::MsgButtons::OkCancel:
        return platform::MsgResult::Ok;
      case platform::MsgButtons::YesNo:
      case platform::MsgButtons::YesNoCancel:
        return platform::MsgResult::No;
    }
    return platform::MsgResult::Ok;
  }
  // Every dialog reports a cancel, so no file or folder is ever chosen.
  std::optional<std::filesystem::path> ChooseFile(const platform::FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> ChooseFolder(const platform::FolderDialogRequest&) override {
    return std::nullopt;
  }
};

std::filesystem::path MakeScratch() {
  std::error_code ec;
  std::string base = "/tmp";
  // A non-empty BRISCA_FUZZ_TMP wins; otherwise /dev/shm is used only when it is a writable
  // directory, else /tmp.
  if (const char* own = std::getenv("BRISCA_FUZZ_TMP"); own != nullptr && *own != '\0') {
    base = own;
  } else if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
    base = "/dev/shm";
  }
  std::string pattern = base + "/brisca-fuzz-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable buffer; failing aborts
  // because no target can run without the folder.
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  const std::filesystem::path dir = pattern;
  std::filesystem::create_directories(dir / "home" / ".config");
  std::filesystem::create_directories(dir / "registry");
  ::setenv("HOME", (dir / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "home" / ".config").c_str(), 1);
  ::setenv("BRISCA_REGISTRY_DIR", (dir / "registry").c_str(), 1);
  // Relative names a target passes on (a settings file the command line
  // names, say) land in the scratch folder, never where the run started.
  std::filesystem::create_directories(dir / "cwd");
  std::filesystem::current_path(dir / "cwd");
  // Static, so the pointer handed to SetUiPort stays valid for the whole process.
  static SilentUiPort port;
  platform::SetUiPort(&port);
  return dir;
}

}  // namespace

void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "property failed: %s (%s:%d)\n", condition, file, line);
  // Flushed so the message is out before abort ends the process.
  std::fflush(stderr);
  std::abort();
}

const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = MakeScratch();
  // The lambda runs once, so the removal is registered a single time; the error_code keeps it from
  // throwing at exit.
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return true;
  }();
  (void)cleanup;
  return dir;
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) Fail("scratch file can be written", __FILE__, __LINE__);
  // Empty input skips fwrite, but "wb" has already truncated the file to zero bytes.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::string bytes;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return bytes;
  char chunk[65536];
  // Appends 64 KiB chunks until fread returns 0, at end of file or on a read error.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

// For example "a\r\nb\n" gives "a\r" and "b", with no empty line after the final LF, while
// "a\n\nb" gives "a", "" and "b".
std::vector<std::string_view> RawLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t nl = bytes.find('\n');
    lines.push_back(bytes.substr(0, nl));
    if (nl == std::string_view::npos) break;
    bytes.remove_prefix(nl + 1);
  }
  return lines;
}

std::uint32_t Mix(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  // FNV-1a: each byte is XORed in and then multiplied by the FNV prime, so equal bytes always give
  // the same number.
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

}  // namespace brisca::fuzz
