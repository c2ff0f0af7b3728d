#include "core/book_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/cp932.h"

namespace brisca::core {
namespace {

constexpr char kEndOfBook = 0x1A;
constexpr std::size_t kMinChunkBytes = 16;

}  // namespace

BookReader::BookReader(std::istream& in, std::size_t chunkBytes, std::size_t maxLineBytes)
    : m_in(in),
      m_buffer(new char[std::max<std::size_t>(chunkBytes, kMinChunkBytes)]),
      m_capacity(std::max<std::size_t>(chunkBytes, kMinChunkBytes)),
      m_maxCapacity(std::max(m_capacity, maxLineBytes)) {}

bool BookReader::Refill() {
  if (m_atEnd) return false;
  if (m_begin > 0) {
    std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
    m_bufferOffset += m_begin;
    m_end -= m_begin;
    m_begin = 0;
  }
  // A line longer than the buffer makes it grow, up to the longest line taken.
  if (m_end == m_capacity) {
    if (m_capacity >= m_maxCapacity) {
      m_longLine = m_bufferOffset;
      m_atEnd = true;
      return false;
    }
    const std::size_t grown = std::min(m_capacity * 2, m_maxCapacity);
    std::unique_ptr<char[]> bigger(new char[grown]);
    std::memcpy(bigger.get(), m_buffer.get(), m_end);
    m_buffer = std::move(bigger);
    m_capacity = grown;
  }
  m_in.read(m_buffer.get() + m_end, static_cast<std::streamsize>(m_capacity - m_end));
  const auto got = static_cast<std::size_t>(m_in.gcount());
  if (m_in.bad()) m_readError = true;
  if (got == 0) {
    m_atEnd = true;
    return false;
  }
  const char* fresh = m_buffer.get() + m_end;
  if (const void* stop = std::memchr(fresh, kEndOfBook, got)) {
    m_end += static_cast<std::size_t>(static_cast<const char*>(stop) - fresh);
    m_endMark = m_bufferOffset + m_end;
    m_atEnd = true;
  } else {
    m_end += got;
  }
  return true;
}

std::string_view BookReader::TakeLine(std::size_t begin, std::size_t newline) {
  std::size_t end = newline;
  if (end > begin && m_buffer[end - 1] == '\r') --end;
  return {m_buffer.get() + begin, end - begin};
}

bool BookReader::Next(std::string_view& line) {
  for (;;) {
    const char* base = m_buffer.get();
    if (m_begin < m_end) {
      if (const void* nl = std::memchr(base + m_begin, '\n', m_end - m_begin)) {
        const auto pos = static_cast<std::size_t>(static_cast<const char*>(nl) - base);
        line = TakeLine(m_begin, pos);
        m_begin = pos + 1;
        return true;
      }
    }
    if (Refill()) continue;
    if (m_longLine) return false;
    if (m_begin < m_end) {
      // The last line has no line end; a CR in it stays, as only CR LF is a line
      // end. Refill may have moved the buffer even though it found nothing more.
      line = {m_buffer.get() + m_begin, m_end - m_begin};
      m_begin = m_end;
      return true;
    }
    return false;
  }
}

bool BookReader::NextContaining(std::string_view marker, std::string_view& line) {
  if (marker.empty()) return Next(line);
  for (;;) {
    const char* base = m_buffer.get();
    if (m_begin < m_end) {
      const char* hit = platform::FindBytes(base + m_begin, base + m_end, marker);
      if (hit != nullptr) {
        const auto pos = static_cast<std::size_t>(hit - base);
        const void* before = memrchr(base + m_begin, '\n', pos - m_begin);
        if (before != nullptr) {
          m_begin = static_cast<std::size_t>(static_cast<const char*>(before) - base) + 1;
        }
        return Next(line);
      }
      // Complete lines without the marker are done with; a marker never spans
      // a line end, so only the unfinished last line needs to be kept.
      if (const void* last = memrchr(base + m_begin, '\n', m_end - m_begin)) {
        m_begin = static_cast<std::size_t>(static_cast<const char*>(last) - base) + 1;
      }
    }
    if (!Refill()) {
      m_begin = m_end;
      return false;
    }
  }
}

bool BookReader::NextRunWithout(std::string_view marker, std::string_view& run) {
  for (;;) {
    const char* base = m_buffer.get();
    if (m_begin < m_end) {
      const char* hit = marker.empty() ? base + m_begin
                                       : platform::FindBytes(base + m_begin, base + m_end, marker);
      const std::size_t searchEnd = hit != nullptr ? static_cast<std::size_t>(hit - base) : m_end;
      // The run ends after the last line end before the marker's line.
      const void* last = memrchr(base + m_begin, '\n', searchEnd - m_begin);
      if (last != nullptr) {
        const auto limit = static_cast<std::size_t>(static_cast<const char*>(last) - base) + 1;
        run = {base + m_begin, limit - m_begin};
        m_begin = limit;
        return true;
      }
      if (hit != nullptr) return false;
    }
    if (!Refill()) return false;
  }
}

bool BookReader::NextLines(std::string_view& lines) {
  for (;;) {
    const char* base = m_buffer.get();
    if (m_begin < m_end) {
      if (const void* last = memrchr(base + m_begin, '\n', m_end - m_begin)) {
        const auto limit = static_cast<std::size_t>(static_cast<const char*>(last) - base) + 1;
        lines = {base + m_begin, limit - m_begin};
        m_begin = limit;
        return true;
      }
    }
    if (Refill()) continue;
    if (m_longLine || m_begin == m_end) return false;
    lines = {m_buffer.get() + m_begin, m_end - m_begin};
    m_begin = m_end;
    return true;
  }
}

bool BookReader::NextBlock(std::string_view marker, std::string_view& block) {
  // Offsets count from m_begin, which a refill moves to the front of the buffer.
  std::size_t searched = 0;  // the next line start still to be searched
  bool firstLine = true;
  bool finalPass = false;
  for (;;) {
    const char* base = m_buffer.get() + m_begin;
    const std::size_t size = m_end - m_begin;
    if (firstLine) {
      // The first line belongs to the block whatever it holds.
      if (const void* nl = std::memchr(base, '\n', size)) {
        searched = static_cast<std::size_t>(static_cast<const char*>(nl) - base) + 1;
        firstLine = false;
      }
    }
    while (!firstLine && searched < size) {
      const char* hit = marker.empty() ? base + searched
                                       : platform::FindBytes(base + searched, base + size, marker);
      if (hit == nullptr) {
        // Only the unfinished last line needs searching again after a refill.
        if (const void* last = memrchr(base + searched, '\n', size - searched)) {
          searched = static_cast<std::size_t>(static_cast<const char*>(last) - base) + 1;
        }
        break;
      }
      const auto hitPos = static_cast<std::size_t>(hit - base);
      std::size_t lineStart = searched;
      if (const void* before = memrchr(base + searched, '\n', hitPos - searched)) {
        lineStart = static_cast<std::size_t>(static_cast<const char*>(before) - base) + 1;
      }
      const void* nl = std::memchr(hit, '\n', size - hitPos);
      if (nl == nullptr && !m_atEnd) {
        // The line is not all in yet; it decides on a character boundary.
        searched = lineStart;
        break;
      }
      const std::size_t lineEnd =
          nl == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(nl) - base);
      if (platform::Contains(std::string_view(base + lineStart, lineEnd - lineStart), marker)) {
        block = {base, lineStart};
        m_begin += lineStart;
        return true;
      }
      searched = lineEnd + 1;
    }
    if (Refill()) continue;
    // Once the book has ended its last line is complete: one more look at it.
    if (!finalPass) {
      finalPass = true;
      continue;
    }
    if (size == 0) return false;
    block = {base, size};
    m_begin = m_end;
    return true;
  }
}

}  // namespace brisca::core
