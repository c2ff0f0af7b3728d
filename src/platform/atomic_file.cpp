#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>

namespace brisca::platform {
namespace {

// A symbolic link to the settings file stays a link: the file it points at is
// the one replaced.
std::filesystem::path ResolveTarget(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_symlink(file, ec)) {
    auto target = std::filesystem::weakly_canonical(file, ec);
    if (!ec) return target;
  }
  return file;
}

// Opens a new, unique temporary file beside `target`. The name carries the
// process id, a counter and a random number, so two writers never share one.
int OpenTemporary(const std::filesystem::path& target, mode_t mode, std::string& tempName) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%d-%u-%08x.tmp", static_cast<int>(::getpid()),
                  counter.fetch_add(1), static_cast<unsigned>(random()));
    tempName = target.string() + suffix;
    const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, bytes);
  return (::close(fd) == 0) && ok;
}

bool OverwriteFile(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  return (::close(fd) == 0) && ok;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         Durability durability) {
  const bool disk = durability == Durability::Disk;
  if (file.empty()) return false;
  const std::filesystem::path target = ResolveTarget(file);

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return false;
  // A new file gets the usual 0666 less the umask; a replaced one keeps its mode.
  const mode_t mode = exists ? (old.st_mode & 07777) : 0666;

  std::string tempName;
  const int fd = OpenTemporary(target, mode, tempName);
  if (fd < 0) return false;

  bool ok = WriteAll(fd, bytes);
  if (ok && exists) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  if (ok && disk) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(tempName.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tempName.c_str());
    return false;
  }

  if (!disk) return true;
  // The rename itself reaches the disk only with its folder.
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool ReadWholeFile(const std::filesystem::path& file, std::string& bytes, std::size_t maxBytes) {
  bytes.clear();
  // Without O_NONBLOCK, opening a FIFO waits for a writer; the type test
  // comes after the open so it holds for the very file read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return false;
  }
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      ok = false;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool CanWriteInto(const std::filesystem::path& folder) {
  const std::filesystem::path probe =
      folder / (".brisca-probe-" + std::to_string(static_cast<long>(::getpid())));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return ::unlink(probe.c_str()) == 0;
}

}  // namespace brisca::platform
