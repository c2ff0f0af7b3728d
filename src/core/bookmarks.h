#pragma once

// Bookmarks: pages a reader keeps, in section "bookmark" of the settings
// file. Key "0" holds their number (at most 100), keys "1" to that number
// one bookmark each, oldest first, in the history's entry format: book name,
// ",", page identifier. Values that are no such entry, repeats and keys past
// the number are junk: ignored when read, dropped at the next change.
//
// The bookmark list page (newest first) uses these link addresses:
//   name + ".txt::" + id       open that page of the registered book `name`
//                              (the book list's address, with the page);
//   "unmark::" + name + "," + id   take that bookmark off.
// Bookmarks of a book that is no longer registered, or whose file cannot be
// read, are shown greyed with only the removal link.
//
// History entry of the bookmark list: "mark" (no ",": a viewer that does not
// know it shows the book list for it). history/page while the list is on
// screen: "mark".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile_file.h"

namespace brisca::core {

inline constexpr std::string_view kSectionBookmark = "bookmark";
inline constexpr std::string_view kKeyBookmarkCount = "0";
inline constexpr std::uint32_t kMaxBookmarks = 100;
inline constexpr std::string_view kBookmarkListEntry = "mark";
inline constexpr std::string_view kBookmarkListPage = "mark";
inline constexpr std::string_view kUnmarkScheme = "unmark::";

struct Bookmark {
  std::string bookName;  // CP932
  std::string pageId;    // CP932, at most 10 bytes; empty for the contents page
  bool operator==(const Bookmark&) const = default;
};

// book + "," + page.
std::string BookmarkEntry(const Bookmark& mark);
// nullopt when the value is no bookmark: no "," or an empty book name, a book
// name or identifier a bookmark cannot hold, or more than a history slot holds.
std::optional<Bookmark> ParseBookmarkEntry(std::string_view entry);

// The bookmarks, oldest first, junk left out.
std::vector<Bookmark> ReadBookmarks();
bool IsBookmarked(const Bookmark& mark);
// The same from settings already read: a page display asks with its own batch.
bool IsBookmarked(const platform::ProfileBatch& settings, const Bookmark& mark);

enum class BookmarkChange {
  Added,
  Removed,
  Full,         // 100 bookmarks already; nothing changed
  Refused,      // the book name or identifier cannot be kept as a bookmark
  WriteFailed,  // the settings file could not be written; nothing changed
};
// Adds the bookmark, or takes it off when it is there already.
BookmarkChange ToggleBookmark(const Bookmark& mark);
// Takes the bookmark off; false only when the settings file could not be
// written (a bookmark that is not there is no failure).
bool RemoveBookmark(const Bookmark& mark);

// The bookmark a removal link names ("unmark::" + entry, CP932).
std::optional<Bookmark> ParseUnmarkAddress(std::string_view address);

// One line of the bookmark list.
struct BookmarkLine {
  Bookmark mark;
  bool available = true;  // its book is registered and readable
  std::string title;      // visible title, when available and the page exists
};
// The bookmark list's bytes at text size step `size`; `lines` newest first.
std::string BookmarkListPageHtml(const std::vector<BookmarkLine>& lines, std::int64_t size);

// Reads the bookmarks, the registered books and the pages' titles (one pass
// per book) and gives the bookmark list page; records kBookmarkListPage as the
// page on screen.
std::string BookmarkListPage();

// BookmarkListPage written into the page file. False when the page file could
// not be written.
bool WriteBookmarkListPage();

}  // namespace brisca::core
