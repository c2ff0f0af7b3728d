/*
 * Keeps the bookmark list in the settings file and builds the page that shows it. Every call reads
 * the section again through ReadFrom, which drops junk and repeats. A change is made on that list
 * in memory and then written back whole by WriteAll. ParseBookmarkEntry decides what a bookmark
 * may hold, so the same rule covers what is read, what ToggleBookmark adds and what a removal link
 * names. BookmarkListPage gathers the bookmarks, the registered books and the page titles, then
 * hands them to BookmarkListPageHtml.
 */
#include "core/bookmarks.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "core/book.h"
#include "core/book_list.h"
#include "core/page_html.h"
#include "core/search.h"
#include "core/settings.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/profile_file.h"

namespace brisca::core {
namespace {

// The history's slot size: an entry longer than this could not be read back.
constexpr std::size_t kEntryBuffer = 270;

std::string Cp932(std::string_view utf8) { return platform::Utf8ToCp932(utf8).text; }

std::vector<Bookmark> ReadFrom(const platform::ProfileBatch& settings) {
  std::uint32_t count = settings.ReadInt(kSectionBookmark, kKeyBookmarkCount, 0);
  // A count above kMaxBookmarks that is negative once seen as 32-bit signed becomes 0, and any
  // other large count becomes kMaxBookmarks: a stored -1 arrives as 0xFFFFFFFF and gives 0, while
  // 150 gives 100.
  if (count > kMaxBookmarks) count = static_cast<std::int32_t>(count) < 0 ? 0 : kMaxBookmarks;
  std::vector<Bookmark> marks;
  for (std::uint32_t i = 1; i <= count; ++i) {
    // The buffer is one byte larger than a slot, so an over-long value can still reach the size
    // check in ParseBookmarkEntry.
    const auto mark = ParseBookmarkEntry(
        settings.ReadString(kSectionBookmark, IntToString(i), "", kEntryBuffer + 1));
    // Only the first copy of a repeated entry is kept, so the oldest place wins.
    if (mark && std::find(marks.begin(), marks.end(), *mark) == marks.end()) {
      marks.push_back(*mark);
    }
  }
  return marks;
}

bool WriteAll(const std::vector<Bookmark>& marks) {
  platform::ProfileBatch settings(SettingsPath());
  // Deleting the section first drops keys past the new count and any junk, so numbering restarts
  // at 1 with no gaps.
  settings.DeleteSection(kSectionBookmark);
  settings.WriteString(kSectionBookmark, kKeyBookmarkCount,
                       IntToString(static_cast<std::int64_t>(marks.size())));
  for (std::size_t i = 0; i < marks.size(); ++i) {
    settings.WriteString(kSectionBookmark, IntToString(static_cast<std::int64_t>(i + 1)),
                         BookmarkEntry(marks[i]));
  }
  return settings.Commit();
}

}  // namespace

std::string BookmarkEntry(const Bookmark& mark) { return mark.bookName + "," + mark.pageId; }

std::optional<Bookmark> ParseBookmarkEntry(std::string_view entry) {
  // An entry of kEntryBuffer bytes or more is refused, so 269 bytes is the longest entry taken.
  if (entry.size() >= kEntryBuffer) return std::nullopt;
  const std::size_t comma = platform::Find(entry, ",");
  // A comma at 0 means an empty book name. This also makes sure bookName.front() below has a byte
  // to read.
  if (comma == platform::kNpos || comma == 0) return std::nullopt;
  Bookmark mark{std::string(entry.substr(0, comma)), std::string(entry.substr(comma + 1))};
  // The settings file would trim blanks around a value and cannot hold a line
  // break; the identifier is one a page can have.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // Examples: "Tales,12 " is refused for its trailing blank, and " Tales,12" for its leading
  // blank. A CR or LF anywhere refuses the entry, as does a ']' in the page identifier.
  if (blank(mark.bookName.front()) || mark.pageId.size() > kMaxPageIdBytes ||
      (!mark.pageId.empty() && blank(mark.pageId.back())) ||
      entry.find_first_of("\r\n") != std::string_view::npos ||
      mark.pageId.find(']') != std::string::npos) {
    return std::nullopt;
  }
  return mark;
}

std::vector<Bookmark> ReadBookmarks() {
  const platform::ProfileBatch settings(SettingsPath());
  return ReadFrom(settings);
}

bool IsBookmarked(const Bookmark& mark) {
  return IsBookmarked(platform::ProfileBatch(SettingsPath()), mark);
}

bool IsBookmarked(const platform::ProfileBatch& settings, const Bookmark& mark) {
  const auto marks = ReadFrom(settings);
  return std::find(marks.begin(), marks.end(), mark) != marks.end();
}

BookmarkChange ToggleBookmark(const Bookmark& mark) {
  // The mark must read back as itself. A book name "a,b" with page "c" gives "a,b,c", which parses
  // as book "a" and page "b,c", so it is Refused.
  if (ParseBookmarkEntry(BookmarkEntry(mark)) != mark) return BookmarkChange::Refused;
  std::vector<Bookmark> marks = ReadBookmarks();
  const auto it = std::find(marks.begin(), marks.end(), mark);
  if (it != marks.end()) {
    marks.erase(it);
    return WriteAll(marks) ? BookmarkChange::Removed : BookmarkChange::WriteFailed;
  }
  // The limit applies only to adding: a full list can still lose a mark.
  if (marks.size() >= kMaxBookmarks) return BookmarkChange::Full;
  marks.push_back(mark);
  return WriteAll(marks) ? BookmarkChange::Added : BookmarkChange::WriteFailed;
}

bool RemoveBookmark(const Bookmark& mark) {
  std::vector<Bookmark> marks = ReadBookmarks();
  const auto it = std::find(marks.begin(), marks.end(), mark);
  // A mark that is not there counts as success, and nothing is written.
  if (it == marks.end()) return true;
  marks.erase(it);
  return WriteAll(marks);
}

std::optional<Bookmark> ParseUnmarkAddress(std::string_view address) {
  if (address.substr(0, kUnmarkScheme.size()) != kUnmarkScheme) return std::nullopt;
  return ParseBookmarkEntry(address.substr(kUnmarkScheme.size()));
}

std::string BookmarkListPageHtml(const std::vector<BookmarkLine>& lines, std::int64_t size) {
  std::string body;
  if (lines.empty()) body.append(Cp932("しおりはありません。<br>")).append(kCrLf);
  for (const BookmarkLine& line : lines) {
    const Bookmark& m = line.mark;
    // An empty page identifier is the contents page, so it shows the contents label instead of a
    // number.
    const std::string number = m.pageId.empty() ? Cp932("目次") : EscapeHtml(m.pageId);
    const std::string unmark = "<a href=\"" + EscapeHtml(std::string(kUnmarkScheme)) +
                               EscapeHtml(BookmarkEntry(m)) + "\">" + Cp932("外す") + "</a>";
    body.append(kWideSpace);
    if (line.available) {
      body.append("<a href=\"")
          .append(EscapeHtml(m.bookName + ".txt::" + m.pageId))
          .append("\">")
          .append(number)
          .append("</a>")
          .append(kWideSpace)
          .append(EscapeHtml(m.bookName))
          .append(kWideSpace)
          .append(EscapeHtml(line.title));
    } else {
      // An unavailable book gets no link to open, only the removal link added below.
      body.append("<font color=gray>")
          .append(number)
          .append(kWideSpace)
          .append(EscapeHtml(m.bookName))
          .append(Cp932("（ブックがありません）"))
          .append("</font>");
    }
    body.append(kWideSpace).append(unmark).append("<br><br>").append(kCrLf);
  }
  return GeneratedPage(size, Cp932("しおり一覧"), body);
}

std::string BookmarkListPage() {
  std::int64_t size = 0;
  std::vector<Bookmark> marks;
  std::vector<std::string> listed;
  {
    // The batch lives in its own block, so the page record is committed before any book file is
    // opened.
    platform::ProfileBatch settings(SettingsPath());
    size = ReadTextSize(settings);
    marks = ReadFrom(settings);
    listed = ReadBookNames(settings);
    settings.WriteString(kSectionHistory, kKeyPage, kBookmarkListPage);
    settings.Commit();
  }
  // One pass per book for the titles of all its marked pages.
  std::map<std::string, std::vector<std::string>> idsByBook;
  for (const Bookmark& m : marks) idsByBook[m.bookName].push_back(m.pageId);
  std::map<std::string, std::map<std::string, std::string>> titles;
  std::map<std::string, bool> readable;
  for (const auto& [name, ids] : idsByBook) {
    std::ifstream in;
    const auto path = BookPathForName(name);
    const bool isListed = std::find(listed.begin(), listed.end(), name) != listed.end();
    // A book counts as readable only when it is still listed, has a path and opens. Otherwise none
    // of its pages are scanned.
    readable[name] = isListed && path && OpenBookForReading(*path, in);
    if (!readable[name]) continue;
    for (auto& [id, title] : ReadPageTitles(in, ids)) titles[name][id] = std::move(title);
  }
  std::vector<BookmarkLine> lines;
  // Marks are stored oldest first, so walking them in reverse lists the newest first.
  for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
    BookmarkLine line{*it, readable[it->bookName], {}};
    // A page that ReadPageTitles did not find gets an empty title from the map's default.
    if (line.available) line.title = titles[it->bookName][it->pageId];
    lines.push_back(std::move(line));
  }
  return BookmarkListPageHtml(lines, size);
}

bool WriteBookmarkListPage() { return platform::OverwriteFile(PageFilePath(), BookmarkListPage()); }

}  // namespace brisca::core
