#pragma once

// File names of an exported site. A page identifier may hold any bytes (the
// empty one, "007" beside "7", "index", "CON", "x/y", "..", double-byte
// characters, bytes a URL cannot carry), yet every web server and file system
// must take the names as they are, so names hold only lower-case ASCII
// letters, digits, "-", "_" and "."; no two differ only in case, none is a
// device name, and none needs escaping in a URL.

#include <string>
#include <string_view>

namespace brisca::publish {

inline constexpr std::string_view kContentsFile = "index.html";
inline constexpr std::string_view kStyleFile = "brisca.css";
inline constexpr std::string_view kScriptFile = "brisca.js";
inline constexpr std::string_view kPagesScriptFile = "pages.js";
inline constexpr std::string_view kSearchScriptFile = "search.js";

// The contents page (empty identifier) is index.html; any other page is
// "p-" + the identifier's bytes, each lower-case letter, digit and "-" as it
// is and every other byte as "_" + two lower-case hex digits, + ".html". The
// prefix keeps names clear of device names (CON, PRN, AUX, NUL, COM1, LPT1)
// and of the site's own files. Identifiers too long for a file name are not
// named here: see SitePageNames.
std::string PageFileName(std::string_view pageId);

// The folder a book gets beside the others when a whole data folder is
// exported: "b-" + the book name (CP932) encoded as page identifiers are.
std::string BookFolderName(std::string_view cp932Name);

// Longest name PageFileName gives before a page is numbered instead.
inline constexpr std::size_t kMaxPageFileName = 120;

}  // namespace brisca::publish
