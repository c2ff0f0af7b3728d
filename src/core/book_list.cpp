/*
 * Keeps the registered book list in the settings batch and maps between CP932 book names and paths
 * in the data folder. ListedBookCount clamps the stored count, and every lookup, append and
 * removal reads the count through it, so a damaged count never reaches past kMaxRegisteredBooks. A
 * path is built by converting a name to UTF-8 and joining it with the data folder. A name comes
 * back from a path by stripping ".txt" and converting the rest to CP932.
 */
#include "core/book_list.h"

#include "core/settings.h"
#include "platform/cp932.h"

namespace brisca::core {
namespace {

// Keys are the decimal form of the 1-based position, e.g. 3 becomes "3".
std::string BookKey(std::uint32_t key) { return IntToString(key); }

}  // namespace

std::optional<std::string_view> StripBookExtension(std::string_view fileName) {
  if (fileName.size() < kBookExtension.size() ||
      fileName.substr(fileName.size() - kBookExtension.size()) != kBookExtension) {
    return std::nullopt;
  }
  fileName.remove_suffix(kBookExtension.size());
  return fileName;
}

std::optional<std::filesystem::path> BookPathForName(std::string_view cp932Name) {
  if (cp932Name.empty() || cp932Name == "." || cp932Name == "..") return std::nullopt;
  const platform::Conversion name = platform::Cp932ToUtf8(cp932Name);
  if (!name.ok) return std::nullopt;
  // A name is one file name: no folder separators and no NUL.
  if (name.text.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    return std::nullopt;
  }
  return ModulePath(kDataFolder) / (name.text + std::string(kBookExtension));
}

std::optional<std::string> BookNameForPath(const std::filesystem::path& book) {
  const std::string fileName = book.filename().string();
  std::string_view name = fileName;
  if (const std::optional<std::string_view> stripped = StripBookExtension(fileName);
      stripped && !stripped->empty()) {
    name = *stripped;
  }
  platform::Conversion cp932 = platform::Utf8ToCp932(name);
  if (!cp932.ok) return std::nullopt;
  return std::move(cp932.text);
}

std::uint32_t ListedBookCount(const platform::ProfileBatch& settings) {
  const std::uint32_t stored = settings.ReadInt(kSectionBook, kKeyBookCount, 0);
  if (stored <= kMaxRegisteredBooks) return stored;
  // The settings file holds the count as a signed number.
  return static_cast<std::int32_t>(stored) < 0 ? 0 : kMaxRegisteredBooks;
}

std::string ListedBookName(const platform::ProfileBatch& settings, std::uint32_t key) {
  return settings.ReadString(kSectionBook, BookKey(key), "", kBookNameBuffer);
}

std::uint32_t FindListedBook(const platform::ProfileBatch& settings, std::string_view cp932Name) {
  const std::uint32_t count = ListedBookCount(settings);
  for (std::uint32_t key = 1; key <= count; ++key) {
    if (ListedBookName(settings, key) == cp932Name) return key;
  }
  return 0;
}

bool AddListedBook(platform::ProfileBatch& settings, std::string_view cp932Name) {
  const std::uint32_t count = ListedBookCount(settings);
  if (count >= kMaxRegisteredBooks) return false;
  // Example: with 3 books listed, the name goes under key "4" and the count becomes 4.
  settings.WriteString(kSectionBook, BookKey(count + 1), cp932Name);
  settings.WriteString(kSectionBook, kKeyBookCount, IntToString(count + 1));
  return true;
}

bool RemoveListedBook(platform::ProfileBatch& settings, std::string_view cp932Name) {
  const std::uint32_t found = FindListedBook(settings, cp932Name);
  if (found == 0) return false;
  // Found is at least 1, so count is at least 1 and count - 1 cannot wrap. Example: with count 3
  // and found 1, keys 2 and 3 move to keys 1 and 2, key 3 is emptied and the count becomes 2.
  const std::uint32_t count = ListedBookCount(settings);
  for (std::uint32_t key = found + 1; key <= count; ++key) {
    settings.WriteString(kSectionBook, BookKey(key - 1), ListedBookName(settings, key));
  }
  settings.WriteString(kSectionBook, BookKey(count), "");
  settings.WriteString(kSectionBook, kKeyBookCount, IntToString(count - 1));
  return true;
}

}  // namespace brisca::core
