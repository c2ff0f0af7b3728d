/*
 * Runs the PDF export of one book in this process. It turns the library's report into a summary
 * line on `out` or an error on `err`, with the matching exit status.
 */
#include "cli/pdf_command.h"

#include <ostream>

#include "cli/commands.h"
#include "cli/export_command.h"
#include "publish/pdf_export.h"

namespace brisca::cli {

int ExportPdfInProcess(const std::vector<std::string>& words,
                       const std::optional<std::string>& paper, std::ostream& out,
                       std::ostream& err) {
  publish::PdfOptions options;
  if (paper) {
    // An unknown paper name is a usage error, reported before any export is tried.
    const auto size = publish::PaperByName(*paper);
    if (!size) return ExportUsage(err, "unknown paper \"" + *paper + "\"");
    options.paper = *size;
  }
  const publish::PdfReport report = publish::ExportBookPdf(words[0], words[1], options);
  switch (report.status) {
    case publish::PdfStatus::Written:
      // For example: "exported 3 pages on 2 sheets to out.pdf".
      out << "exported " << report.pages << (report.pages == 1 ? " page" : " pages") << " on "
          << report.sheets << (report.sheets == 1 ? " sheet" : " sheets") << " to " << words[1]
          << '\n';
      return kExitOk;
    case publish::PdfStatus::BookUnreadable:
      err << "brisca-book: " << report.error << '\n';
      return kExitUsage;
    case publish::PdfStatus::WriteFailed:
      err << "brisca-book: " << report.error << '\n';
      return kExitFindings;
  }
  // Reached only for a status outside the three cases handled above; it counts as a failure.
  return kExitFindings;
}

}  // namespace brisca::cli
