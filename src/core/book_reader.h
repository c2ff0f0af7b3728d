#pragma once

// Reads the lines of a book in large chunks without copying them one by one.
// Lines follow the book rules: a line ends at LF, a CR right before the LF
// belongs to the line end, a last line without LF is still a line, and a byte
// 0x1A ends the book.

#include <cstddef>
#include <istream>
#include <string_view>
#include <vector>

namespace brisca::core {

class BookReader {
 public:
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

  explicit BookReader(std::istream& in, std::size_t chunkBytes = kChunkBytes);

  // The next line without its line end. The view stays valid until the next
  // call. False at the end of the book.
  bool Next(std::string_view& line);

  // Skips to the next line whose bytes hold `marker` (byte for byte, so the
  // caller still checks character boundaries) and returns it like Next.
  // Lines skipped are never split, which makes looking for a heading about
  // as fast as reading the file.
  bool NextContaining(std::string_view marker, std::string_view& line);

  // True when the stream failed while reading (not merely ended).
  bool ReadError() const { return m_readError; }

 private:
  // Moves the unread bytes to the front and reads more; false when nothing
  // more can come.
  bool Refill();
  std::string_view TakeLine(std::size_t begin, std::size_t newline);

  std::istream& m_in;
  std::vector<char> m_buffer;
  std::size_t m_begin = 0;  // first unread byte
  std::size_t m_end = 0;    // end of the bytes read so far
  bool m_atEnd = false;     // the stream (or a 0x1A) has ended the book
  bool m_readError = false;
};

}  // namespace brisca::core
