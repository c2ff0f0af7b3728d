/*
 * Keeps the reading history in the settings file's history section, with no state in memory. A new
 * visit shifts every slot one place older and writes the entry into slot 0. A step back or forward
 * only moves "now", so later reads of slot now+1 or now-1 find the neighbours. NeighbourHolds and
 * ReadHistoryStep read "now" and one slot next to it, and ParseHistoryEntry says what that slot
 * names.
 */
#include "core/history.h"

#include <array>

#include "core/bookmarks.h"
#include "core/settings.h"
#include "platform/cp932.h"
#include "platform/profile_file.h"

namespace brisca::core {
namespace {

// Slot values and entries live in buffers of 270 bytes.
constexpr std::size_t kEntryBuffer = 270;
// One byte of the buffer is kept back, so an entry holds at most 269 bytes.
constexpr std::size_t kMaxEntryBytes = kEntryBuffer - 1;
constexpr int kNewestSlot = 0;
constexpr int kOldestSlot = kHistorySlots - 1;

std::string SlotKey(std::int64_t slot) { return IntToString(slot); }

std::int64_t ReadPosition(const platform::ProfileBatch& settings) {
  return StringToLong(settings.ReadString(kSectionHistory, kKeyNow, "0", kEntryBuffer));
}

// The tests compare the position as text, as the navigation bar does: only
// the exact text "0" (or "10") is an end.
bool NeighbourHolds(const platform::ProfileBatch& settings, std::string_view endText, int offset) {
  // Example: with "now" at "3", an offset of -1 reads slot "2", and a slot still holding "not"
  // counts as empty.
  const std::string now = settings.ReadString(kSectionHistory, kKeyNow, "0", kEntryBuffer);
  if (now == endText) return false;
  const std::string slot = settings.ReadString(kSectionHistory, SlotKey(StringToLong(now) + offset),
                                               kFreeSlot, kEntryBuffer);
  return slot != kFreeSlot;
}

}  // namespace

void ResetHistory() {
  platform::ProfileBatch settings(SettingsPath());
  for (int slot = kNewestSlot; slot <= kOldestSlot; ++slot) {
    settings.WriteString(kSectionHistory, SlotKey(slot), kFreeSlot);
  }
  // Slot 0 then holds the empty entry. It has no comma, so ParseHistoryEntry reads it as the book
  // list.
  settings.WriteString(kSectionHistory, SlotKey(kNewestSlot), "");
  settings.WriteString(kSectionHistory, kKeyNow, "0");
  settings.Commit(platform::Durability::Rename);
}

void RecordVisit(std::string_view bookName, std::string_view pageId, HistoryMode mode) {
  platform::ProfileBatch settings(SettingsPath());
  RecordVisit(bookName, pageId, mode, settings);
  settings.Commit(platform::Durability::Rename);
}

void RecordVisit(std::string_view bookName, std::string_view pageId, HistoryMode mode,
                 platform::ProfileBatch& settings) {
  std::string entry(bookName);
  entry.push_back(',');
  entry.append(pageId);
  RecordVisitEntry(entry, mode, settings);
}

void RecordVisitEntry(std::string_view entry, HistoryMode mode, platform::ProfileBatch& settings) {
  const std::int64_t now = ReadPosition(settings);
  switch (mode) {
    case HistoryMode::Back:
      // Back moves toward higher, older slot numbers, and Forward toward lower ones.
      settings.WriteString(kSectionHistory, kKeyNow, IntToString(now + 1));
      break;
    case HistoryMode::Forward:
      settings.WriteString(kSectionHistory, kKeyNow, IntToString(now - 1));
      break;
    case HistoryMode::NewVisit: {
      // Every slot moves one place older; the oldest entry falls out. The
      // position stays, so the page that was on screen now sits under now + 1.
      std::array<std::string, kHistorySlots - 1> older;
      // Slots 0 to 9 are all read before any write, so the write pass cannot copy a slot it has
      // already overwritten. Slot 10's old entry is lost.
      for (int slot = kNewestSlot; slot < kOldestSlot; ++slot) {
        older[slot] = settings.ReadString(kSectionHistory, SlotKey(slot), "", kEntryBuffer);
      }
      for (int slot = kOldestSlot; slot > kNewestSlot; --slot) {
        settings.WriteString(kSectionHistory, SlotKey(slot), older[slot - 1]);
      }
      settings.WriteString(kSectionHistory, SlotKey(kNewestSlot),
                           platform::CutAtBoundary(entry, kMaxEntryBytes));
      break;
    }
  }
}

// "0" and "10" are the texts of the newest and oldest slot numbers.
bool HasNewerEntry() { return NeighbourHolds(platform::ProfileBatch(SettingsPath()), "0", -1); }
bool HasOlderEntry() { return NeighbourHolds(platform::ProfileBatch(SettingsPath()), "10", +1); }

HistoryNeighbours ReadHistoryNeighbours() {
  const platform::ProfileBatch settings(SettingsPath());
  return {NeighbourHolds(settings, "0", -1), NeighbourHolds(settings, "10", +1)};
}

HistoryTarget ParseHistoryEntry(std::string_view entry) {
  HistoryTarget target;
  const std::size_t comma = platform::Find(entry, ",");
  // A lone "," is treated like an entry with no comma and names the book list, not an empty book
  // and page. "mark" sets bookmarks, and search entries are recognised by ParseSearchHistoryEntry.
  if (comma == platform::kNpos || entry.size() == 1) {
    target.bookList = true;
    target.search = ParseSearchHistoryEntry(entry);
    target.bookmarks = entry == kBookmarkListEntry;
    return target;
  }
  target.bookName.assign(entry.substr(0, comma));
  target.pageId.assign(entry.substr(comma + 1));
  return target;
}

HistoryTarget ReadHistoryStep(HistoryMode direction) {
  const platform::ProfileBatch settings(SettingsPath());
  const std::int64_t now = ReadPosition(settings);
  // Forward reads the newer slot, now-1. Back and NewVisit read the older slot, now+1.
  const std::int64_t slot = direction == HistoryMode::Forward ? now - 1 : now + 1;
  return ParseHistoryEntry(settings.ReadString(kSectionHistory, SlotKey(slot), "", kEntryBuffer));
}

}  // namespace brisca::core
