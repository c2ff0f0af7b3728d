#pragma once

// Where each page of a book starts, so showing a page near the end of a large
// book does not read the whole book before it. The index is filled while a
// scan passes over the book anyway and trusted only while the file is the one
// it was built from (device, inode, size, modification and change time in
// nanoseconds); any other state of the file starts it afresh. The page scan
// then starts at the page's heading line, so the page comes out byte for byte
// as a scan from the start of the book gives it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace brisca::core {

// One state of a book file as the file system tells it.
struct BookStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const BookStamp&) const = default;
};
std::optional<BookStamp> StampOf(const std::filesystem::path& book);

class PageIndex {
 public:
  enum class Seek {
    OpenFailed,  // the book could not be opened; nothing was reported
    Absent,      // the book holds no such page: a scan would find nothing
    Scan,        // the stream stands where the page scan may start
  };

  // Opens `book` for the page scan of `pageId` and puts the stream where the
  // scan is to start: at the line where the page's heading first stands, or
  // at the start of the book when the index cannot tell.
  Seek Open(std::string_view pageId, const std::filesystem::path& book, std::ifstream& in);

  // Forgets everything, as a change of the book would.
  void Clear();

 private:
  // Records the heading lines from where the index ends until one is a
  // heading of an identifier of hash `key` or the book ends. False when
  // reading failed.
  bool Extend(std::ifstream& in, std::uint32_t key);
  void Record(std::uint32_t key, std::uint64_t offset);
  // The smallest offset of a heading line of an identifier of hash `key`.
  std::optional<std::uint64_t> Find(std::uint32_t key) const;

  std::filesystem::path m_book;
  std::optional<BookStamp> m_stamp;
  // An open-addressed table of identifier hashes (0: a free slot) and the
  // first heading line of any identifier with that hash. Two identifiers of
  // one hash share the earlier line; the scan from there still finds the
  // right one, so a collision costs time, never a wrong page.
  // Offsets fit in 32 bits: a book of 4 GiB or more is never indexed.
  std::vector<std::uint32_t> m_keys;
  std::vector<std::uint32_t> m_offsets;
  std::size_t m_used = 0;
  std::uint64_t m_covered = 0;  // the lines before this offset are recorded
  bool m_complete = false;      // the whole book is recorded
};

}  // namespace brisca::core
