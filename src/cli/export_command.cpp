#include "cli/export_command.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

#include "cli/commands.h"
#include "publish/site_export.h"
#ifdef BRISCA_HAVE_PDF
#include "publish/pdf_export.h"
#endif

namespace brisca::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "usage: brisca-book export BOOK FOLDER [--force]\n"
    "       brisca-book export --all DATA_FOLDER FOLDER [--force]\n"
    "       brisca-book export --pdf BOOK FILE.pdf [--paper A4|A5|B5|Letter|Legal]";

int Usage(std::ostream& err, std::string_view why) {
  err << "brisca-book: " << why << '\n' << kUsage << '\n';
  return kExitUsage;
}

void Quoted(std::ostream& os, const std::string& id) { os << '"' << id << '"'; }

int ReportSite(const publish::ExportReport& report, const fs::path& folder, std::ostream& out,
               std::ostream& err) {
  for (const auto& m : report.missing) {
    err << "brisca-book: " << m.book << ": page ";
    Quoted(err, m.page);
    if (m.targetBook.empty()) {
      err << " links to page ";
      Quoted(err, m.targetPage);
      err << ", which the book does not have; shown as text\n";
    } else {
      err << " links to page ";
      Quoted(err, m.targetPage);
      err << " of book \"" << m.targetBook << "\", which is not part of the site; shown as text\n";
    }
  }
  switch (report.status) {
    case publish::ExportStatus::Written:
      break;
    case publish::ExportStatus::BookUnreadable:
      err << "brisca-book: " << report.error << '\n';
      return kExitUsage;
    case publish::ExportStatus::FolderRefused:
      err << "brisca-book: " << report.error << "; give --force to write into it anyway\n";
      return kExitUsage;
    case publish::ExportStatus::WriteFailed:
      err << "brisca-book: " << report.error << "; the site is incomplete\n";
      return kExitFindings;
  }
  out << "exported " << report.pages << (report.pages == 1 ? " page" : " pages") << " of "
      << report.books << (report.books == 1 ? " book" : " books") << " to " << folder.string()
      << '\n';
  if (!report.missing.empty()) {
    out << report.missing.size()
        << (report.missing.size() == 1 ? " link names a page" : " links name pages")
        << " not in the site (listed on standard error); shown as text\n";
  }
  out << "open " << (folder / "index.html").string() << " in a web browser\n";
  return kExitOk;
}

int ExportPdf(const std::vector<std::string>& words, const std::optional<std::string>& paper,
              std::ostream& out, std::ostream& err) {
  if (words.size() != 2) return Usage(err, "export --pdf takes a book and a file");
#ifdef BRISCA_HAVE_PDF
  publish::PdfOptions options;
  if (paper) {
    const auto size = publish::PaperByName(*paper);
    if (!size) return Usage(err, "unknown paper \"" + *paper + "\"");
    options.paper = *size;
  }
  const publish::PdfReport report = publish::ExportBookPdf(words[0], words[1], options);
  switch (report.status) {
    case publish::PdfStatus::Written:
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
  return kExitFindings;
#else
  (void)paper;
  (void)out;
  err << "brisca-book: this brisca-book was built without PDF export (Qt was not found)\n";
  return kExitFindings;
#endif
}

}  // namespace

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool force = false;
  bool all = false;
  bool pdf = false;
  std::optional<std::string> paper;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      out << kUsage << '\n';
      return kExitOk;
    }
    if (arg == "--force") {
      force = true;
    } else if (arg == "--all") {
      all = true;
    } else if (arg == "--pdf") {
      pdf = true;
    } else if (arg == "--paper" || arg.starts_with("--paper=")) {
      if (arg == "--paper") {
        if (i + 1 >= args.size()) return Usage(err, "--paper needs a paper size");
        paper = args[++i];
      } else {
        paper = arg.substr(std::string_view("--paper=").size());
      }
    } else if (arg == "--") {
      words.insert(words.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage(err, "unknown option \"" + arg + "\"");
    } else {
      words.push_back(arg);
    }
  }
  if (pdf && all) return Usage(err, "--pdf exports one book; it does not go with --all");
  if (pdf && force) return Usage(err, "--force belongs to the website export");
  if (!pdf && paper) return Usage(err, "--paper belongs to --pdf");
  if (pdf) return ExportPdf(words, paper, out, err);
  if (words.size() != 2) {
    return Usage(err, all ? "export --all takes a data folder and a folder"
                          : "export takes a book and a folder");
  }
  const fs::path folder = words[1];
  publish::SiteOptions options;
  options.force = force;
  const publish::ExportReport report = all ? publish::ExportAllSites(words[0], folder, options)
                                           : publish::ExportBookSite(words[0], folder, options);
  return ReportSite(report, folder, out, err);
}

}  // namespace brisca::cli
