#include "core/page_index.h"

#include <sys/stat.h>

#include <functional>
#include <string>

#include "core/book.h"
#include "core/book_reader.h"
#include "platform/cp932.h"

namespace brisca::core {
namespace {

constexpr std::string_view kHeadingMarker = "[#";
constexpr std::uint64_t kLargestIndexedBook = std::uint64_t{1} << 32;

// An identifier is looked up in the index only when a line holds its heading
// exactly when HeadingIds names it: no "]" among its characters and no lead
// byte left without its second byte at the end. Any other identifier is found
// by a scan from the start of the book.
bool Indexable(std::string_view id) {
  for (std::size_t i = 0; i < id.size(); i += platform::CharLength(id, i)) {
    if (id[i] == ']') return false;
    if (platform::IsLeadByte(static_cast<unsigned char>(id[i])) && i + 1 == id.size()) return false;
  }
  return true;
}

std::uint32_t KeyOf(std::string_view id) {
  const std::uint64_t h = std::hash<std::string_view>{}(id);
  const auto key = static_cast<std::uint32_t>(h ^ (h >> 32));
  return key == 0 ? 1 : key;
}

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

std::optional<BookStamp> StampOf(const std::filesystem::path& book) {
  struct stat st {};
  if (::stat(book.c_str(), &st) != 0) return std::nullopt;
  return BookStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
                   Nanoseconds(st.st_ctim)};
}

void PageIndex::Clear() {
  m_book.clear();
  m_stamp.reset();
  m_keys.clear();
  m_offsets.clear();
  m_used = 0;
  m_covered = 0;
  m_complete = false;
}

PageIndex::Seek PageIndex::Open(std::string_view pageId, const std::filesystem::path& book,
                                std::ifstream& in) {
  // Taken before the book is opened: a change made while it is read shows as
  // another stamp afterwards, and the index built meanwhile is dropped.
  const std::optional<BookStamp> stamp = StampOf(book);
  if (!stamp || stamp != m_stamp || book != m_book) {
    Clear();
    m_book = book;
    m_stamp = stamp;
  }
  if (!OpenBookForReading(book, in)) {
    Clear();
    return Seek::OpenFailed;
  }
  if (!m_stamp || m_stamp->size >= kLargestIndexedBook || !Indexable(pageId)) return Seek::Scan;

  const std::uint32_t key = KeyOf(pageId);
  std::optional<std::uint64_t> offset = Find(key);
  if (!offset && !m_complete) {
    const bool read = Extend(in, key);
    if (!read || StampOf(book) != m_stamp) {
      Clear();
      in.clear();
      in.seekg(0);
      return Seek::Scan;
    }
    offset = Find(key);
    in.clear();
  }
  if (!offset) return Seek::Absent;
  in.seekg(static_cast<std::streamoff>(*offset));
  return Seek::Scan;
}

bool PageIndex::Extend(std::ifstream& in, std::uint32_t key) {
  in.seekg(static_cast<std::streamoff>(m_covered));
  BookReader reader(in);
  std::string_view line;
  bool found = false;
  while (!found && reader.NextContaining(kHeadingMarker, line)) {
    const std::uint64_t start = m_covered + reader.OffsetOf(line.data());
    for (const auto& id : HeadingIds(line)) {
      const std::uint32_t idKey = KeyOf(id);
      Record(idKey, start);
      found = found || idKey == key;
    }
  }
  if (reader.ReadError()) return false;
  if (found) {
    m_covered += reader.Position();
  } else {
    m_complete = true;
  }
  return true;
}

std::optional<std::uint64_t> PageIndex::Find(std::uint32_t key) const {
  if (m_keys.empty()) return std::nullopt;
  const std::size_t mask = m_keys.size() - 1;
  for (std::size_t i = key & mask;; i = (i + 1) & mask) {
    if (m_keys[i] == key) return m_offsets[i];
    if (m_keys[i] == 0) return std::nullopt;
  }
}

void PageIndex::Record(std::uint32_t key, std::uint64_t offset) {
  // Kept at most three quarters full, so a free slot always ends a probe.
  if ((m_used + 1) * 4 > m_keys.size() * 3) {
    std::vector<std::uint32_t> keys = std::move(m_keys);
    std::vector<std::uint32_t> offsets = std::move(m_offsets);
    m_keys.assign(keys.empty() ? 1024 : keys.size() * 2, 0);
    m_offsets.assign(m_keys.size(), 0);
    m_used = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] != 0) Record(keys[i], offsets[i]);
    }
  }
  const std::size_t mask = m_keys.size() - 1;
  for (std::size_t i = key & mask;; i = (i + 1) & mask) {
    if (m_keys[i] == key) return;  // an earlier line already holds it
    if (m_keys[i] == 0) {
      m_keys[i] = key;
      m_offsets[i] = static_cast<std::uint32_t>(offset);
      ++m_used;
      return;
    }
  }
}

}  // namespace brisca::core
