#pragma once

// The registered books: section "book" of the settings file holds their
// number under key "0" and their names (CP932, a book's file name without
// ".txt") under keys "1" to N in list order. A book of the list is the file
// data/ + name + ".txt". Every reader and writer of the list goes through
// here, so the cap, the buffer and the name rules are the same everywhere.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile_file.h"

namespace brisca::core {

inline constexpr std::string_view kBookExtension = ".txt";
// The book list holds at most this many names.
inline constexpr std::uint32_t kMaxRegisteredBooks = 100;
// A listed name is read into a buffer of this size: a name, like a path,
// keeps at most 259 bytes.
inline constexpr std::size_t kBookNameBuffer = 260;

// The file name without its final ".txt" (which may leave an empty name);
// nullopt when the file name does not end in ".txt".
std::optional<std::string_view> StripBookExtension(std::string_view fileName);

// data/ + name + ".txt" for a book name held as CP932; nullopt when the name
// cannot be a file name here (CP932 that does not convert, "/", "." or "..").
std::optional<std::filesystem::path> BookPathForName(std::string_view cp932Name);
// The book name (CP932) of a book file: its file name without ".txt" (a file
// named just ".txt" keeps its name); nullopt when the file name has no CP932
// form.
std::optional<std::string> BookNameForPath(const std::filesystem::path& book);

// The number of listed books: the stored count, at most kMaxRegisteredBooks;
// a damaged (negative) count lists none.
std::uint32_t ListedBookCount(const platform::ProfileBatch& settings);
// The name under `key` (1 for the first book); empty when there is none.
std::string ListedBookName(const platform::ProfileBatch& settings, std::uint32_t key);
// The key of the first listed book named `cp932Name`, compared byte for byte;
// 0 when it is not listed.
std::uint32_t FindListedBook(const platform::ProfileBatch& settings, std::string_view cp932Name);
// Appends a name to the list. False when the list is full; nothing changes.
bool AddListedBook(platform::ProfileBatch& settings, std::string_view cp932Name);
// Takes the first entry named `cp932Name` out of the list; the names after it
// move up one key and the last key is emptied. False when it was not listed.
bool RemoveListedBook(platform::ProfileBatch& settings, std::string_view cp932Name);

}  // namespace brisca::core
