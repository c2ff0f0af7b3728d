#pragma once

// Reads the lines of a book in large chunks without copying them one by one.
// Lines follow the book rules: a line ends at LF, a CR right before the LF
// belongs to the line end, a last line without LF is still a line, and a byte
// 0x1A ends the book.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string_view>

namespace brisca::core {

class BookReader {
 public:
  // Large enough that reading costs few system calls, small enough that a
  // chunk is still in the cache when it is searched.
  static constexpr std::size_t kChunkBytes = std::size_t{256} << 10;
  // The longest line a reader takes. A longer one (a damaged book, text and
  // then a hole) ends the reading with LongLineOffset() set, so a book costs
  // bounded memory whatever its lines.
  static constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

  explicit BookReader(std::istream& in, std::size_t chunkBytes = kChunkBytes,
                      std::size_t maxLineBytes = kMaxLineBytes);

  // The next line without its line end. The view stays valid until the next
  // call. False at the end of the book.
  bool Next(std::string_view& line);

  // Skips to the next line whose bytes hold `marker` (byte for byte, so the
  // caller still checks character boundaries) and returns it like Next.
  // Lines skipped are never split, which makes looking for a heading about
  // as fast as reading the file.
  bool NextContaining(std::string_view marker, std::string_view& line);

  // The next complete lines, with their line ends exactly as the file holds
  // them, up to the first line whose bytes hold `marker` (or as many as the
  // buffer holds). False when the next line holds the marker or is the last
  // line without a line end, or the book has ended: Next() then tells which.
  // Lets a copy move a large book in big blocks instead of line by line.
  bool NextRunWithout(std::string_view marker, std::string_view& run);

  // Every complete line the buffer holds next, with the line ends as the file
  // holds them, or the book's last line when it has no line end. Lets a scan
  // look for what it wants across a whole chunk instead of line by line. The
  // view stays valid until the next call. False at the end of the book.
  bool NextLines(std::string_view& lines);

  // The next line and every line after it up to, not including, the next
  // line that holds `marker` on a character boundary, as one block with the
  // line ends as the file holds them; up to the end of the book when no such
  // line follows. A heading line and its body come out as one view, so a page
  // can be looked at as a whole without copying it. The buffer grows to hold
  // the largest block. The view stays valid until the next call. False at the
  // end of the book.
  bool NextBlock(std::string_view marker, std::string_view& block);

  // Where the byte `p` of the last view returned stands, counted in bytes from
  // where the stream stood when the reader was made.
  std::uint64_t OffsetOf(const char* p) const {
    return m_bufferOffset + static_cast<std::uint64_t>(p - m_buffer.get());
  }
  // Where the first byte not yet returned stands, counted the same way.
  std::uint64_t Position() const { return m_bufferOffset + m_begin; }

  // True when the book could not be read to its end: the stream failed, or a
  // line was longer than the reader takes (see LongLineOffset).
  bool ReadError() const { return m_readError || m_longLine.has_value(); }

  // Where the line that was too long to take starts, counted like
  // EndMarkOffset; nullopt when every line so far was taken.
  std::optional<std::uint64_t> LongLineOffset() const { return m_longLine; }

  // Where the 0x1A that ended the book stands, counted in bytes from where the
  // stream stood when the reader was made; nullopt when no 0x1A has been met.
  // Whatever follows it is no part of the book, but it is still the file's.
  std::optional<std::uint64_t> EndMarkOffset() const { return m_endMark; }

 private:
  // Moves the unread bytes to the front and reads more; false when nothing
  // more can come.
  bool Refill();
  std::string_view TakeLine(std::size_t begin, std::size_t newline);

  std::istream& m_in;
  std::unique_ptr<char[]> m_buffer;  // not zeroed: only bytes read are looked at
  std::size_t m_capacity = 0;
  std::size_t m_maxCapacity = 0;
  std::size_t m_begin = 0;  // first unread byte
  std::size_t m_end = 0;    // end of the bytes read so far
  bool m_atEnd = false;     // the stream (or a 0x1A) has ended the book
  bool m_readError = false;
  std::uint64_t m_bufferOffset = 0;  // stream offset of m_buffer[0]
  std::optional<std::uint64_t> m_endMark;
  std::optional<std::uint64_t> m_longLine;
};

}  // namespace brisca::core
