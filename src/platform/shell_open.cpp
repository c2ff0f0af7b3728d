#include "platform/shell_open.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/atomic_file.h"

namespace brisca::platform {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

// "http:", "mailto:", "file:" ... A single letter before ':' is taken for a
// drive letter, which names a file here (and never one that exists).
bool HasScheme(std::string_view item) {
  const std::size_t colon = item.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = item[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(i > 0 && other)) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a file:// address: the host part ("" or "localhost")
// dropped, %XX decoded.
std::string FileUrlPath(std::string_view url) {
  std::string_view rest = url.substr(7);
  if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && HexDigit(rest[i + 1]) >= 0 &&
        HexDigit(rest[i + 2]) >= 0) {
      path += static_cast<char>(HexDigit(rest[i + 1]) * 16 + HexDigit(rest[i + 2]));
      i += 2;
    } else if (rest[i] == '?' || rest[i] == '#') {
      break;
    } else {
      path += rest[i];
    }
  }
  return path;
}

// The exec error a child hands back through its pipe.
void ReportError(int fd, const int& error) {
  WriteAll(fd, std::string_view(reinterpret_cast<const char*>(&error), sizeof error));
}

// Starts `argv[0]` as a grandchild that belongs to no one here: the child in
// between ends at once and is reaped, so neither leaves a zombie behind and
// no SIGCHLD handler of the program is needed. An exec failure travels back
// through a pipe that a successful exec closes.
bool Spawn(const std::vector<std::string>& args, const std::filesystem::path& workDir) {
  if (args.empty() || args[0].empty()) return false;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::string dir = workDir.string();

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    ::close(fds[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      const int error = errno;
      ReportError(fds[1], error);
      ::_exit(1);
    }
    if (grandchild > 0) ::_exit(0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGCHLD, SIG_DFL);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      if (null != STDIN_FILENO) ::close(null);
    }
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
      const int error = errno;
      ReportError(fds[1], error);
      ::_exit(127);
    }
    ::execvp(argv[0], argv.data());
    const int error = errno;
    ReportError(fds[1], error);
    ::_exit(127);
  }

  ::close(fds[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(fds[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(fds[0]);
  return got == 0;
}

}  // namespace

bool OpenWithShell(const std::string& item) {
  if (item.empty()) return false;
  std::string localPath;
  if (StartsWithNoCase(item, "file://")) {
    localPath = FileUrlPath(item);
  } else if (!HasScheme(item)) {
    localPath = item;
  }
  if (!localPath.empty() || StartsWithNoCase(item, "file://")) {
    std::error_code ec;
    if (localPath.empty() || !std::filesystem::exists(localPath, ec)) return false;
  }
  const char* opener = std::getenv("BRISCA_OPENER");
  const std::string launcher = (opener != nullptr && *opener != '\0') ? opener : "xdg-open";
  // Whether the launcher starts or finds a program for the item is its own
  // affair: only a missing file counts as a failure here.
  Spawn({launcher, item}, {});
  return true;
}

bool StartDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir) {
  std::vector<std::string> all;
  all.reserve(args.size() + 1);
  all.push_back(program.string());
  all.insert(all.end(), args.begin(), args.end());
  return Spawn(all, workDir);
}

}  // namespace brisca::platform
