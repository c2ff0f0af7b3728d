#pragma once

// The reading history, kept in section "history" of the settings file: eleven
// slots "0" (newest) to "10" (oldest), the position "now" and the page on
// screen "page". Nothing is kept in memory; every call reads the file afresh.

#include <optional>
#include <string>
#include <string_view>

#include "core/search_page.h"
#include "platform/profile_file.h"

namespace brisca::core {

inline constexpr int kHistorySlots = 11;
inline constexpr std::string_view kFreeSlot = "not";

enum class HistoryMode { NewVisit = 0, Forward = 1, Back = 2 };

// Empties the history: every slot "not", then slot 0 the book list's entry "",
// and "now" 0.
void ResetHistory();

// A new visit pushes every slot one place older and writes book + "," + page
// into slot 0; a step back or forward only moves "now" by one.
void RecordVisit(std::string_view bookName, std::string_view pageId, HistoryMode mode);
// The same inside a batch of settings changes that the caller commits: a page
// display stages its page key and its visit together and writes the settings
// file once.
void RecordVisit(std::string_view bookName, std::string_view pageId, HistoryMode mode,
                 platform::ProfileBatch& settings);

// Whether forward (a newer entry) and back (an older entry) are possible.
bool HasNewerEntry();
bool HasOlderEntry();
// Both at once, from one read of the settings file.
struct HistoryNeighbours {
  bool newer = false;
  bool older = false;
};
HistoryNeighbours ReadHistoryNeighbours();

// The same for an entry given whole: a generated page's entry (see
// search_page.h and bookmarks.h) rather than book + "," + page.
void RecordVisitEntry(std::string_view entry, HistoryMode mode, platform::ProfileBatch& settings);

// What a history entry names.
struct HistoryTarget {
  // The entry names no page: the book list, or one of the generated pages
  // below, which a viewer that does not know them shows as the book list.
  bool bookList = false;
  std::string bookName;               // the text before the first ","
  std::string pageId;                 // the text after it
  std::optional<SearchQuery> search;  // the entry names search results
  bool bookmarks = false;             // the entry names the bookmark list
};
HistoryTarget ParseHistoryEntry(std::string_view entry);

// The entry one step back or forward from "now" (a missing slot reads empty).
HistoryTarget ReadHistoryStep(HistoryMode direction);

}  // namespace brisca::core
