#include "core/book.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "core/book_reader.h"
#include "core/settings.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/message_port.h"

namespace brisca::core {
namespace {

constexpr std::string_view kHeadingMarker = "[#";
constexpr char kEndOfBook = 0x1A;
constexpr std::string_view kTempSuffix = ".temp";
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

std::string HeadingFor(std::string_view pageId) {
  std::string h;
  h.reserve(pageId.size() + 3);
  h.append(kHeadingMarker).append(pageId).push_back(']');
  return h;
}

// A cheap byte test first: a line whose bytes do not hold the marker cannot
// hold it on a character boundary either. Most lines end there.
bool HasMarker(std::string_view line, std::string_view marker) {
  return line.find(marker) != std::string_view::npos && platform::Contains(line, marker);
}

// Collects output in a large buffer so the copy of a big book costs few
// system calls; remembers the first failure.
class BufferedOut {
 public:
  explicit BufferedOut(int fd) : m_fd(fd) { m_buffer.reserve(kWriteChunk + 4096); }
  void Append(std::string_view bytes) {
    if (bytes.size() >= kWriteChunk) {
      Flush();
      if (m_ok) m_ok = platform::WriteAll(m_fd, bytes);
      return;
    }
    m_buffer.append(bytes);
    if (m_buffer.size() >= kWriteChunk) Flush();
  }
  bool Flush() {
    if (m_ok && !m_buffer.empty()) m_ok = platform::WriteAll(m_fd, m_buffer);
    m_buffer.clear();
    return m_ok;
  }

 private:
  int m_fd;
  std::string m_buffer;
  bool m_ok = true;
};

// The zeros go after a minus sign, as printf's "%0*lld" puts them.
std::string PadToWidth(std::int64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(value < 0 ? 1 : 0, width - digits.size(), '0');
  return digits;
}

}  // namespace

std::string_view HeadingTitle(std::string_view heading) {
  const std::size_t close = platform::Find(heading, "]");
  return close == platform::kNpos ? std::string_view{} : heading.substr(close + 1);
}

bool ReadBookLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  const bool endedByNewline = !in.eof();
  const std::size_t stop = line.find(kEndOfBook);
  if (stop != std::string::npos) {
    line.resize(stop);
    in.setstate(std::ios::eofbit);
    if (stop == 0) return false;
    return true;
  }
  if (endedByNewline && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool OpenBookForReading(const std::filesystem::path& book, std::ifstream& in) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(book, ec)) return false;
  in.open(book, std::ios::binary);
  return in.is_open();
}

namespace {

// Whether some line of `in` (from `start` to its end or a 0x1A) may be
// `maxLineBytes` long or longer. Such a line holds no LF and no 0x1A across
// at least one whole stretch [k * half, (k + 1) * half) of half its length
// counted from `start`, so a book where every whole stretch holds one of them
// has no such line. Telling so reads each stretch only up to its first LF: a
// few kilobytes per 8 MiB instead of the whole book. False positives (text
// after a 0x1A) only cost the exact scan.
bool MayHoldLongLine(std::istream& in, std::streampos start, std::size_t maxLineBytes) {
  in.seekg(0, std::ios::end);
  const std::streampos fileEnd = in.tellg();
  if (fileEnd == std::streampos(-1)) return true;
  const auto size = static_cast<std::uint64_t>(fileEnd - start);
  const std::uint64_t half = maxLineBytes / 2;
  char probe[4096];
  for (std::uint64_t from = 0; from + half <= size; from += half) {
    in.clear();
    in.seekg(start + static_cast<std::streamoff>(from));
    bool ended = false;
    for (std::uint64_t looked = 0; !ended && looked < half;) {
      const auto want =
          static_cast<std::streamsize>(std::min<std::uint64_t>(sizeof probe, half - looked));
      in.read(probe, want);
      const auto got = static_cast<std::size_t>(in.gcount());
      if (got == 0) return true;
      ended = std::memchr(probe, '\n', got) != nullptr ||
              std::memchr(probe, kEndOfBook, got) != nullptr;
      looked += got;
    }
    if (!ended) return true;
  }
  return false;
}

}  // namespace

std::optional<std::uint64_t> FindLongLine(std::istream& in, std::size_t maxLineBytes) {
  std::vector<char> chunk(BookReader::kChunkBytes);
  // Books nearly never hold such a line: the quick test decides, and only a
  // book that fails it is read, line by line, for the line's number.
  if (maxLineBytes > chunk.size()) {
    const std::streampos start = in.tellg();
    if (start != std::streampos(-1)) {
      if (!MayHoldLongLine(in, start, maxLineBytes)) return std::nullopt;
      in.clear();
      in.seekg(start);
    }
  }
  std::uint64_t lineNumber = 1;
  std::uint64_t lineBytes = 0;
  for (;;) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) return std::nullopt;
    const char* p = chunk.data();
    const char* end = p + got;
    if (const void* stop = std::memchr(p, kEndOfBook, got)) {
      end = static_cast<const char*>(stop);
    }
    while (p < end) {
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      const char* lineEnd = nl != nullptr ? static_cast<const char*>(nl) : end;
      lineBytes += static_cast<std::uint64_t>(lineEnd - p);
      // A line whose bytes fill the reader's largest buffer without its LF is
      // one the reader does not take.
      if (lineBytes >= maxLineBytes) return lineNumber;
      if (nl == nullptr) break;
      ++lineNumber;
      lineBytes = 0;
      p = lineEnd + 1;
    }
    if (end != chunk.data() + got) return std::nullopt;
  }
}

void ShowLongLineError(const std::filesystem::path& book, std::uint64_t lineNumber) {
  platform::ShowMessage(book.string() + "の" + std::to_string(lineNumber) +
                            "行目は長すぎるため、そこから先を読めません。",
                        "読み込みエラー", platform::MsgIcon::Warning);
}

void ReportLongLine(const std::filesystem::path& book) {
  std::ifstream in;
  std::uint64_t lineNumber = 1;
  if (OpenBookForReading(book, in)) {
    if (const auto found = FindLongLine(in)) lineNumber = *found;
  }
  ShowLongLineError(book, lineNumber);
}

bool ScanPage(std::istream& in, std::string_view pageId, const PageScanSink& sink,
              std::size_t readBytes) {
  const std::string heading = HeadingFor(pageId);
  BookReader reader(in, readBytes);
  std::string_view line;
  bool found = false;
  const auto stoppedEarly = [&] {
    if (reader.LongLineOffset() && sink.onLongLine) sink.onLongLine();
  };
  for (;;) {
    if (!found) {
      if (!reader.NextContaining(heading, line)) {
        stoppedEarly();
        return false;
      }
      if (!platform::Contains(line, heading)) continue;
    } else {
      if (!reader.Next(line)) {
        stoppedEarly();
        return true;
      }
      // The heading test comes first, so the same heading again restarts the page.
      if (!HasMarker(line, heading)) {
        if (HasMarker(line, kHeadingMarker)) return true;
        if (sink.onBodyLine) sink.onBodyLine(line, false);
        continue;
      }
    }
    found = true;
    if (sink.onHeading) sink.onHeading(line, HeadingTitle(line));
    // The line right after a heading is never tested for the heading itself:
    // any "[#" there ends the page at once.
    if (!reader.Next(line)) {
      stoppedEarly();
      return true;
    }
    if (HasMarker(line, kHeadingMarker)) return true;
    if (sink.onBodyLine) sink.onBodyLine(line, true);
  }
}

void HeadingIdViews(std::string_view line, std::vector<std::string_view>& ids) {
  ids.clear();
  for (std::size_t open = platform::Find(line, kHeadingMarker); open != platform::kNpos;
       open = platform::Find(line, kHeadingMarker, open + kHeadingMarker.size())) {
    const std::size_t start = open + kHeadingMarker.size();
    const std::size_t close = platform::Find(line, "]", start);
    if (close == platform::kNpos) continue;
    const std::string_view id = line.substr(start, close - start);
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
}

std::vector<std::string> HeadingIds(std::string_view line) {
  std::vector<std::string_view> views;
  HeadingIdViews(line, views);
  return {views.begin(), views.end()};
}

std::optional<LinkLine> SplitLinkLine(std::string_view line) {
  const std::size_t open = platform::Find(line, "[");
  if (open == platform::kNpos) return std::nullopt;
  // "[" is one character, so the text after it starts on a character.
  const std::size_t close = platform::Find(line, "]", open + 1);
  if (close != platform::kNpos) {
    return LinkLine{line.substr(open + 1, close - open - 1), line.substr(close + 1)};
  }
  // A "]" only before the "[" still makes a link line, without a target.
  if (platform::Find(line.substr(0, open), "]") == platform::kNpos) return std::nullopt;
  return LinkLine{{}, line.substr(open + 1)};
}

void ShowOpenError(const std::filesystem::path& book) {
  platform::ShowMessage(book.string() + "が見つかりません。", "オープンエラー",
                        platform::MsgIcon::Warning);
}

std::string ReadPageText(std::string_view pageId, const std::filesystem::path& book) {
  std::ifstream in;
  if (!OpenBookForReading(book, in)) {
    ShowOpenError(book);
    return {};
  }
  std::string text;
  PageScanSink sink;
  sink.onHeading = [&text](std::string_view, std::string_view title) {
    text.assign(title).append("\r\n");
  };
  sink.onBodyLine = [&text](std::string_view line, bool) { text.append(line).append("\r\n"); };
  sink.onLongLine = [&book] { ReportLongLine(book); };
  ScanPage(in, pageId, sink);
  return text;
}

namespace {

// The page text as it goes into the book: CR LF and LF both become CR LF.
// A text that does not end in a line break gets one, so the line after the
// page in the book is never glued onto the page's last line.
std::string PageTextForFile(std::string_view pageText) {
  std::string out;
  out.reserve(pageText.size() + pageText.size() / 16 + 2);
  for (std::size_t i = 0; i < pageText.size(); ++i) {
    const char c = pageText[i];
    if (c == '\r' && i + 1 < pageText.size() && pageText[i + 1] == '\n') continue;
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  if (!out.empty() && out.back() != '\n') out.append("\r\n");
  return out;
}

// Makes the renamed book durable: the folder entry is flushed too.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Appends lines exactly as the file holds them, with a CR put before every LF
// that lacks one: lines written by the copy end in CR LF.
void AppendWithCrLf(std::string_view run, BufferedOut& out) {
  std::size_t segment = 0;
  for (std::size_t lf = run.find('\n'); lf != std::string_view::npos; lf = run.find('\n', lf + 1)) {
    if (lf > 0 && run[lf - 1] == '\r') continue;
    out.Append(run.substr(segment, lf - segment));
    out.Append("\r\n");
    segment = lf + 1;
  }
  out.Append(run.substr(segment));
}

// Copies the book into `out`, putting `page` in place of the page's lines.
// False when the book could not be read to its end. `endMark` tells where a
// 0x1A ended the book, if one did.
bool CopyWithPage(std::istream& in, std::string_view heading, std::string_view page,
                  BufferedOut& out, std::optional<std::uint64_t>& endMark, bool& longLine) {
  enum class State { Before, Inside, After };
  State state = State::Before;
  BookReader reader(in);
  std::string_view line;
  for (;;) {
    // Outside the page every line is copied; only lines whose bytes hold the
    // heading need a closer look, so the rest moves in blocks.
    std::string_view run;
    while (state != State::Inside && reader.NextRunWithout(heading, run)) {
      AppendWithCrLf(run, out);
    }
    if (!reader.Next(line)) break;
    // The heading test comes first for every line, so a second heading with
    // the same identifier further down is replaced as well.
    if (HasMarker(line, heading)) {
      // The same heading right after the heading is replaced as well: kept,
      // it would restart the page when the book is read, and hide the new one.
      bool more = true;
      do {
        out.Append(page);
        state = State::Inside;
        more = reader.Next(line);
      } while (more && HasMarker(line, heading));
      if (!more) break;
      // Any other heading there ends the page at once, as the page scan has it.
      if (HasMarker(line, kHeadingMarker)) {
        out.Append(line);
        out.Append("\r\n");
        state = State::After;
      }
      continue;
    }
    if (state != State::Inside || HasMarker(line, kHeadingMarker)) {
      out.Append(line);
      out.Append("\r\n");
      if (state == State::Inside) state = State::After;
    }
    // Otherwise the line belonged to the old page and is dropped.
  }
  if (state == State::Before) out.Append(page);
  endMark = reader.EndMarkOffset();
  longLine = reader.LongLineOffset().has_value();
  return !reader.ReadError();
}

// The bytes from a 0x1A on are no part of the book, yet they are the file's:
// a save keeps them behind the book, byte for byte, rather than dropping them.
bool CopyTail(std::istream& in, std::uint64_t from, BufferedOut& out) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(from));
  if (!in) return false;
  char chunk[64 * 1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    out.Append(std::string_view(chunk, static_cast<std::size_t>(in.gcount())));
  }
  return !in.bad();
}

// Saves of one book by several programs (the viewer, brisca-book) take turns:
// each holds an exclusive lock on the book file while it builds the new book.
// The one before may have just renamed a new book into place, so the lock only
// counts once the path still names the very file that was locked.
class BookLock {
 public:
  explicit BookLock(const std::filesystem::path& book) {
    for (int attempt = 0; attempt < 1000 && m_fd < 0; ++attempt) {
      const int fd = ::open(book.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return;
      struct stat locked {};
      struct stat named {};
      if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &locked) == 0 &&
          ::stat(book.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
          locked.st_ino == named.st_ino) {
        m_fd = fd;
      } else {
        ::close(fd);
      }
    }
  }
  ~BookLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  BookLock(const BookLock&) = delete;
  BookLock& operator=(const BookLock&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace

ReplaceResult ReplacePage(std::string_view pageId, const std::filesystem::path& book,
                          std::string_view pageText) {
  std::ifstream in;
  if (!OpenBookForReading(book, in)) {
    ShowOpenError(book);
    return ReplaceResult::BookUnreadable;
  }
  in.close();

  // A book reached through a symbolic link is replaced where it really lies;
  // renaming over the link would leave the real book behind unchanged.
  std::error_code ec;
  std::filesystem::path target = book;
  if (std::filesystem::is_symlink(book, ec)) {
    target = std::filesystem::canonical(book, ec);
    if (ec) return ReplaceResult::WriteFailed;
  }
  // The rename below needs only the folder's permission; without this test a
  // book the user may not write would be replaced, and change owner.
  if (::access(target.c_str(), W_OK) != 0) return ReplaceResult::ReadOnly;
  const BookLock lock(target);
  if (!lock.Held() || !OpenBookForReading(target, in)) return ReplaceResult::WriteFailed;
  struct stat bookStat {};
  const bool haveStat = ::stat(target.c_str(), &bookStat) == 0;
  const mode_t mode = haveStat ? (bookStat.st_mode & 07777) : 0644;

  std::filesystem::path temp = target;
  temp += kTempSuffix;
  // A stale temporary file from an earlier crash is replaced, never trusted;
  // creating afresh (rather than truncating) never writes through a link.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return ReplaceResult::WriteFailed;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return ReplaceResult::WriteFailed;

  BufferedOut out(fd);
  std::optional<std::uint64_t> endMark;
  bool longLine = false;
  bool ok = CopyWithPage(in, HeadingFor(pageId), PageTextForFile(pageText), out, endMark, longLine);
  if (ok && endMark) ok = CopyTail(in, *endMark, out);
  ok = out.Flush() && ok;
  // The new book keeps the old one's permissions (creation above honours the umask).
  ok = ok && ::fchmod(fd, mode) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  // One atomic step: at every instant the book is either the old or the new one.
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    if (longLine) ReportLongLine(target);
    return ReplaceResult::WriteFailed;
  }
  SyncFolder(target.parent_path());
  return ReplaceResult::Saved;
}

std::string StepPageId(std::string_view pageId, bool up) {
  const std::size_t width = pageId.size();
  if (up && pageId.find_first_not_of('9') == std::string_view::npos) {
    return std::string(width + 1, '0');
  }
  // There is no page before the contents page; it stays where it is.
  if (!up && width == 0) return {};
  const std::int64_t value = StringToLong(pageId);
  // Only digit strings far longer than an identifier reach the limits; they stay put.
  using Limits = std::numeric_limits<std::int64_t>;
  if (value == Limits::max() || value <= -Limits::max()) return std::string(pageId);
  if (up) return PadToWidth(value + 1, width);
  if (value == 0) return width == 1 ? std::string{} : std::string(width - 1, '9');
  return PadToWidth(value - 1, width);
}

}  // namespace brisca::core
