#pragma once

// Publishes books as a static website: a contents page (index.html), one
// file per page, a style sheet, the keypad script, the page list and the
// search index as script files, so the site works from file:// without a
// server. Pages show their bodies as the viewer renders them, in UTF-8.

#include <filesystem>
#include <string>
#include <vector>

namespace brisca::publish {

enum class ExportStatus {
  Written,         // the site is complete
  BookUnreadable,  // a book could not be read; nothing of it was written
  FolderRefused,   // the folder holds files (and force was not given), or is a file
  WriteFailed,     // a file of the site could not be written; `error` names it
};

// A link shown as text because its target is not part of the site (UTF-8).
struct MissingLinkNote {
  std::string book;        // the book holding the link
  std::string page;        // the page holding the link
  std::string targetBook;  // empty for a page of the same book
  std::string targetPage;
};

struct ExportReport {
  ExportStatus status = ExportStatus::Written;
  std::string error;  // UTF-8, names the file or folder; empty when written
  std::size_t books = 0;
  std::size_t pages = 0;
  std::vector<MissingLinkNote> missing;
};

struct SiteOptions {
  // Writes into a folder that already holds files, replacing the site's own
  // files there; other files stay.
  bool force = false;
};

// Exports one book into `folder` (created when missing; an empty folder is
// used as it is; a folder holding files is refused unless `force`). Links to
// other books become text.
ExportReport ExportBookSite(const std::filesystem::path& book, const std::filesystem::path& folder,
                            const SiteOptions& options = {});

// Exports every book registered in `dataFolder`'s settings file, each into a
// sibling folder (BookFolderName), with a book list as `folder`/index.html.
// Links between the exported books lead from one folder into the other.
ExportReport ExportAllSites(const std::filesystem::path& dataFolder,
                            const std::filesystem::path& folder, const SiteOptions& options = {});

}  // namespace brisca::publish
