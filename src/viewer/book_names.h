#pragma once

// Book names at the boundary between the file system (UTF-8 names) and the
// settings, the history and the page file (CP932 names). A name that CP932
// cannot hold, or a book file whose name or path the file system cannot take,
// is refused with a message: it is never stored half converted.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brisca {

// The longest file name (bytes) and path the file system takes.
inline constexpr std::size_t kMaxFileNameBytes = 255;
inline constexpr std::size_t kMaxPathBytes = 4095;

struct BookRef {
  std::string name;            // CP932, as the settings and the history hold it
  std::filesystem::path path;  // data/ + name + ".txt"
};

// A book named `utf8Name` (without ".txt") in the data folder. Shows a warning
// captioned `caption` and returns nullopt when the name cannot be a book: also
// when the book list would not give it back as written (blanks at either end,
// a line break, surrounding quotes) or it holds the "," that ends the name in
// a history entry.
std::optional<BookRef> ResolveBookName(std::string_view utf8Name, const std::string& caption);

// The same for a name already held as CP932 (the book list, the history).
std::optional<BookRef> ResolveListedBookName(std::string_view cp932Name,
                                             const std::string& caption);

// The CP932 name of a book file (its file name without ".txt"); a name without
// a CP932 form keeps its bytes, so it still shows in the title.
std::string BookNameOfPath(const std::filesystem::path& book);

// UTF-8 for the screen.
std::string Cp932ForScreen(std::string_view cp932);

}  // namespace brisca
