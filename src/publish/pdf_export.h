#pragma once

// Publishes a book as a PDF: the contents page first, then every other page
// in book order, each starting on a new sheet under its title; links between
// pages jump to their sheets, the outline lists the pages by title, and the
// fonts (Japanese ones included) are embedded. Uses Qt Gui; when no
// application object exists, one is made on the offscreen platform, so the
// command line needs no display.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brisca::publish {

enum class Paper { A4, A5, B5, Letter, Legal };

// "A4", "a4", "Letter" ...; nullopt for an unknown name.
std::optional<Paper> PaperByName(std::string_view name);

struct PdfOptions {
  Paper paper = Paper::A4;
};

enum class PdfStatus { Written, BookUnreadable, WriteFailed };

struct PdfReport {
  PdfStatus status = PdfStatus::Written;
  std::string error;       // UTF-8, names the file; empty when written
  std::size_t pages = 0;   // pages of the book
  std::size_t sheets = 0;  // sheets of the PDF
};

// Writes `file`, replacing it only when the whole PDF was made.
PdfReport ExportBookPdf(const std::filesystem::path& book, const std::filesystem::path& file,
                        const PdfOptions& options = {});

}  // namespace brisca::publish
