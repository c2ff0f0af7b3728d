/*
 * Tests the visit history kept in the settings file's history section. Numbered slots hold
 * "book,page" entries, newest in slot 0, with free slots marked by kFreeSlot. A "now" key counts
 * how many steps back the entry on screen is. RecordVisit pushes a new visit, while after a Back
 * or Forward step it only moves now. ReadHistoryStep returns the entry a step would show, and
 * ParseHistoryEntry splits an entry at its first comma, treating an entry without a page as the
 * book list.
 */
#include "core/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/render.h"
#include "core/settings.h"
#include "support/temp_dir.h"

namespace brisca::core {
namespace {

using test::TempDir;

std::string Slot(int slot) {
  // "<absent>" tells a missing key apart from an empty entry.
  return ReadIniString(SettingsPath(), kSectionHistory, IntToString(slot), "<absent>");
}
std::string Now() { return ReadIniString(SettingsPath(), kSectionHistory, kKeyNow, "<absent>"); }

// The slots from 0 up to the first free one.
std::vector<std::string> UsedSlots() {
  std::vector<std::string> used;
  // Stops at the first free slot, giving entries newest first down to the oldest visit.
  for (int slot = 0; slot < kHistorySlots && Slot(slot) != kFreeSlot; ++slot) {
    used.push_back(Slot(slot));
  }
  return used;
}

// What the navigation bar does for a step: read the entry, show it, record it.
HistoryTarget Step(HistoryMode direction) {
  HistoryTarget target = ReadHistoryStep(direction);
  // The step is recorded with the same direction, so only the position moves and no slot is
  // written.
  RecordVisit(target.bookName, target.pageId, direction);
  return target;
}

TEST(History, ResetLeavesOnlyTheBookListEntry) {
  TempDir dir;
  WriteIniString(SettingsPath(), kSectionHistory, "3", "Old,3");
  // Reset discards the old slot 3. Slot 0 becomes empty, meaning the book list, and slots 1 to 10
  // are marked free.
  ResetHistory();
  EXPECT_EQ(Slot(0), "");
  for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(Slot(slot), "not") << slot;
  EXPECT_EQ(Now(), "0");
  EXPECT_FALSE(HasOlderEntry());
  EXPECT_FALSE(HasNewerEntry());
}

struct HistoryRow {
  std::string_view action;
  std::vector<std::string> slots;
  std::string_view now;
  bool back;
  bool forward;
  std::string_view onScreen;  // "list" for the book list, else book,page
};

TEST(History, StepsBackAndForwardAndANewVisitGoesOnFromTheStepReached) {
  TempDir dir;
  // Each row is the state after its action. Two backs from "Guide,5" take now to 2 and show the
  // list. Forward brings now back to 1. A link followed from there goes into slot 0 while now
  // stays 1, and the next back, at now 2, shows "Guide,".
  const std::vector<HistoryRow> rows = {
      {"start", {""}, "0", false, false, "list"},
      {"Guide contents", {"Guide,", ""}, "0", true, false, "Guide,"},
      {"type 5", {"Guide,5", "Guide,", ""}, "0", true, false, "Guide,5"},
      {"back", {"Guide,5", "Guide,", ""}, "1", true, true, "Guide,"},
      {"back", {"Guide,5", "Guide,", ""}, "2", false, true, "list"},
      {"forward", {"Guide,5", "Guide,", ""}, "1", true, true, "Guide,"},
      {"link to 7", {"Guide,7", "Guide,5", "Guide,", ""}, "1", true, true, "Guide,7"},
      {"back", {"Guide,7", "Guide,5", "Guide,", ""}, "2", true, true, "Guide,"},
  };
  for (const auto& row : rows) {
    std::string shown;
    if (row.action == "start") {
      ResetHistory();
      shown = "list";
    } else if (row.action == "back" || row.action == "forward") {
      const auto target = Step(row.action == "back" ? HistoryMode::Back : HistoryMode::Forward);
      shown = target.bookList ? "list" : target.bookName + "," + target.pageId;
    } else {
      // The actions that are not steps are new visits to Guide: contents, page 5 and page 7.
      const std::string page = row.action == "type 5" ? "5" : row.action == "link to 7" ? "7" : "";
      RecordVisit("Guide", page, HistoryMode::NewVisit);
      shown = "Guide," + page;
    }
    EXPECT_EQ(UsedSlots(), row.slots) << row.action;
    EXPECT_EQ(Now(), row.now) << row.action;
    EXPECT_EQ(HasOlderEntry(), row.back) << row.action;
    EXPECT_EQ(HasNewerEntry(), row.forward) << row.action;
    EXPECT_EQ(shown, row.onScreen) << row.action;
  }
}

TEST(History, ElevenVisitsPushTheStartEntryOut) {
  TempDir dir;
  ResetHistory();
  // Ten visits shift the empty start entry from slot 0 down to slot 10.
  for (int i = 1; i <= 10; ++i) RecordVisit("G", IntToString(i), HistoryMode::NewVisit);
  EXPECT_EQ(Slot(0), "G,10");
  EXPECT_EQ(Slot(10), "");
  // An eleventh visit pushes the start entry out, so slot 10 now holds the first visit, G,1.
  RecordVisit("G", "11", HistoryMode::NewVisit);
  EXPECT_EQ(Slot(10), "G,1");
  EXPECT_EQ(Slot(0), "G,11");
}

TEST(History, EndsOfThePositionRefuseTheStep) {
  TempDir dir;
  ResetHistory();
  for (int i = 1; i <= 11; ++i) RecordVisit("G", IntToString(i), HistoryMode::NewVisit);
  // Even though slot 11 holds an entry, now 10 is the farthest reachable step, so going older is
  // refused while going newer is allowed.
  WriteIniString(SettingsPath(), kSectionHistory, "11", "G,0");
  WriteIniString(SettingsPath(), kSectionHistory, kKeyNow, "10");
  EXPECT_FALSE(HasOlderEntry());
  EXPECT_TRUE(HasNewerEntry());
}

TEST(History, NoHistorySectionMeansNoSteps) {
  TempDir dir;
  EXPECT_FALSE(HasOlderEntry());
  EXPECT_FALSE(HasNewerEntry());
}

TEST(History, BookListModeRecordsAComma) {
  TempDir dir;
  ResetHistory();
  // An empty book and page are stored as a lone comma, which parses back as the book list.
  RecordVisit("", "", HistoryMode::NewVisit);
  EXPECT_EQ(Slot(0), ",");
  EXPECT_TRUE(ParseHistoryEntry(Slot(0)).bookList);
}

TEST(History, OverlongEntryIsCutOnACharacterBoundary) {
  TempDir dir;
  ResetHistory();
  // 133 double-byte characters: 266 bytes of name, then "," and the page.
  std::string name;
  // Each character's second byte is 0x5C. The entry is cut to 269 bytes, which leaves only "12" of
  // the page after the name and comma.
  for (int i = 0; i < 133; ++i) name += "\x83\x5C";
  RecordVisit(name, "1234567", HistoryMode::NewVisit);
  const std::string entry = Slot(0);
  EXPECT_EQ(entry, name + ",12");
  EXPECT_EQ(entry.size(), 269u);
}

struct EntryCase {
  std::string_view entry;
  bool bookList;
  std::string_view book;
  std::string_view page;
};

// Only the first comma splits, so the page keeps later commas. An empty book with a page is not
// the book list.
constexpr EntryCase kEntries[] = {
    {"Guide,12", false, "Guide", "12"},
    {"Guide,", false, "Guide", ""},
    {",", true, "", ""},
    {"", true, "", ""},
    {"nocomma", true, "", ""},
    {"a,b,c", false, "a", "b,c"},
    {",5", false, "", "5"},
    // ソ holds the byte 0x5C; the comma after it is still the first one.
    {"\x83\x5C,3", false, "\x83\x5C", "3"},
};

TEST(History, EntriesSplitAtTheFirstComma) {
  for (const auto& c : kEntries) {
    const auto target = ParseHistoryEntry(c.entry);
    EXPECT_EQ(target.bookList, c.bookList) << c.entry;
    EXPECT_EQ(target.bookName, c.book) << c.entry;
    EXPECT_EQ(target.pageId, c.page) << c.entry;
  }
}

TEST(History, OnePageDisplayInOneBatchWritesWhatSeparateCallsWrite) {
  // A page display stages its page key and its visit in one batch; the file
  // must come out byte for byte as the two separate writes leave it.
  std::string separate;
  std::string batched;
  for (std::string* result : {&separate, &batched}) {
    TempDir dir;
    dir.WriteFile(dir.dataDir() / "g.txt", "[#5]Five\r\nbody\r\n");
    ResetHistory();
    RecordVisit("G", "", HistoryMode::NewVisit);
    if (result == &separate) {
      PageToHtml("5", dir.dataDir() / "g.txt");
      RecordVisit("G", "5", HistoryMode::NewVisit);
    } else {
      // The batch stages both the page key and the visit, and Commit writes them at once. The
      // resulting file must match the one left by two separate writes.
      platform::ProfileBatch settings(SettingsPath());
      PageToHtml("5", dir.dataDir() / "g.txt", settings);
      RecordVisit("G", "5", HistoryMode::NewVisit, settings);
      ASSERT_TRUE(settings.Commit());
    }
    *result = test::ReadFile(SettingsPath());
  }
  EXPECT_EQ(batched, separate);
  // Both the page key and the new slot 0 entry must have reached the file.
  EXPECT_NE(batched.find("page=5\r\n"), std::string::npos);
  EXPECT_NE(batched.find("0=G,5\r\n"), std::string::npos);
}

}  // namespace
}  // namespace brisca::core
