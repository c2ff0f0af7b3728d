#pragma once

// The reading history, kept in section "history" of the settings file: eleven
// slots "0" (newest) to "10" (oldest), the position "now" and the page on
// screen "page". Nothing is kept in memory; every call reads the file afresh.

#include <string>
#include <string_view>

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

// What a history entry names.
struct HistoryTarget {
  bool bookList = false;  // the entry stands for the book list
  std::string bookName;   // the text before the first ","
  std::string pageId;     // the text after it
};
HistoryTarget ParseHistoryEntry(std::string_view entry);

// The entry one step back or forward from "now" (a missing slot reads empty).
HistoryTarget ReadHistoryStep(HistoryMode direction);

}  // namespace brisca::core
