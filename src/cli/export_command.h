#pragma once

// brisca-book export: a book (or every registered book) as a static website,
// or a book as a PDF.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisca::cli {

// `args` are the words after "export". Missing links are listed on `err`,
// the summary goes to `out`.
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The PDF export needs Qt Gui, whose libraries take longer to load than most
// commands take to run. So brisca-book itself does without it and hands
// `export --pdf` to the program kPdfProgram beside it, which is brisca-book
// with the export installed through SetPdfExport (as the tests do
// in-process). `words` are BOOK and FILE.
using PdfExport = int (*)(const std::vector<std::string>& words,
                          const std::optional<std::string>& paper, std::ostream& out,
                          std::ostream& err);
void SetPdfExport(PdfExport run);

// Says on `err` what is wrong with an export command line, then how it goes;
// gives kExitUsage.
int ExportUsage(std::ostream& err, std::string_view why);
inline constexpr const char* kPdfProgram = "brisca-book-pdf";

}  // namespace brisca::cli
