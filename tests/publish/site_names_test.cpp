// Page file names must survive any web server and file system.

#include "publish/site_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/cp932.h"

namespace brisca::publish {
namespace {

std::string Sj(std::string_view utf8) { return platform::Utf8ToCp932(utf8).text; }

struct NameCase {
  std::string id;
  std::string_view file;
};

// The cases show the escaping: p- goes before every id except the empty one, and upper-case
// letters, bytes outside the safe set and the underscore itself become _ plus two lower-case hex
// digits, so "_2e" cannot clash with an escaped ".".
const NameCase kNames[] = {
    {"", "index.html"},
    {"7", "p-7.html"},
    {"007", "p-007.html"},
    {"index", "p-index.html"},
    {"CON", "p-_43_4f_4e.html"},
    {"con", "p-con.html"},
    {"rn", "p-rn.html"},
    {"x/y", "p-x_2fy.html"},
    {"..", "p-_2e_2e.html"},
    {Sj("表"), "p-_95_5c.html"},
    {"a b%?#&\"<", "p-a_20b_25_3f_23_26_22_3c.html"},
    {std::string("\x00\x01\xff", 3), "p-_00_01_ff.html"},
    {"_2e", "p-_5f2e.html"},
    {"-", "p--.html"},
};

TEST(PageFileName, NamesEveryIdentifierSafely) {
  for (const auto& c : kNames) EXPECT_EQ(PageFileName(c.id), c.file) << c.id;
}

// Windows reserves these with any extension; "p-" keeps every name clear.
bool IsDeviceName(std::string name) {
  // Drops everything from the first dot and compares in lower case, so "p-con.html" reduces to
  // "p-con" and is not a device name.
  name = name.substr(0, name.find('.'));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  static const std::set<std::string> devices = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  if (devices.count(name)) return true;
  return name.size() == 4 && (name.starts_with("com") || name.starts_with("lpt")) &&
         std::isdigit(static_cast<unsigned char>(name[3]));
}

TEST(PageFileName, NamesAreDistinctInAnyCaseAndNeverDevices) {
  std::vector<std::string> ids;
  for (const auto& c : kNames) ids.push_back(c.id);
  // The extra ids add case variants, device names and every single byte; some repeat earlier ids,
  // which is why the count is compared with the distinct ids.
  for (const char* id :
       {"A", "a", "Con", "CON", "cON", "PRN", "rn", "nul", "com1", "LPT9", "x.y", "x_2ey"}) {
    ids.push_back(id);
  }
  for (int b = 0; b < 256; ++b) ids.push_back(std::string(1, static_cast<char>(b)));
  std::set<std::string> folded;
  for (const auto& id : ids) {
    const std::string name = PageFileName(id);
    // Every character must be a letter, a digit or one of . _ ~ -.
    for (const char c : name) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) ||
                  std::string_view("._~-").find(c) != std::string_view::npos)
          << name;
    }
    EXPECT_FALSE(IsDeviceName(name)) << name;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // Lower-casing each name stands in for a case-insensitive file system: if two different ids
    // folded to one name, the set would end up smaller than the distinct ids.
    folded.insert(lower);
  }
  std::set<std::string> distinct(ids.begin(), ids.end());
  EXPECT_EQ(folded.size(), distinct.size());
}

TEST(BookFolderName, IsNamedAfterTheBookInSafeLetters) {
  EXPECT_EQ(BookFolderName("guide"), "b-guide");
  EXPECT_EQ(BookFolderName(Sj("港")), "b-_8d_60");
  EXPECT_NE(BookFolderName("Guide"), BookFolderName("guide"));
}

}  // namespace
}  // namespace brisca::publish
