/*
 * Parses the words after "export" and runs one of three exports: a website for one book, a website
 * for every book in a data folder (--all), or a PDF of one book. RunExport checks how the options
 * combine, then passes website exports to the publish library, and ReportSite turns the library's
 * report into messages and an exit status. The PDF path calls the function installed with
 * SetPdfExport when there is one; otherwise it starts kPdfProgram from this program's folder and
 * waits for it. g_pdfExport is the only state shared here, so SetPdfExport must run before
 * RunExport for the installed export to be used.
 */
#include "cli/export_command.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

#include "cli/commands.h"
#include "platform/program_folder.h"
#include "publish/site_export.h"

// Passed to posix_spawn, so the PDF program gets this process's environment.
extern char** environ;

namespace brisca::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "usage: brisca-book export BOOK FOLDER [--force]\n"
    "       brisca-book export --all DATA_FOLDER FOLDER [--force]\n"
    "       brisca-book export --pdf BOOK FILE.pdf [--paper A4|A5|B5|Letter|Legal]";

void Quoted(std::ostream& os, const std::string& id) { os << '"' << id << '"'; }

// Missing links are listed before the status is examined, so they appear even when the export then
// fails. A Written report gives kExitOk even when links were missing. An unreadable book or a
// refused folder gives kExitUsage, and a failed write gives kExitFindings.
int ReportSite(const publish::ExportReport& report, const fs::path& folder, std::ostream& out,
               std::ostream& err) {
  for (const auto& m : report.missing) {
    err << "brisca-book: " << m.book << ": page ";
    Quoted(err, m.page);
    // An empty targetBook selects the message for a page missing from the link's own book.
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
  // For example, 1 page of 1 book reads "exported 1 page of 1 book to FOLDER", and 2 pages reads
  // "2 pages".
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

// Null until SetPdfExport installs an in-process export. While it is null, ExportPdf starts the
// separate program.
PdfExport g_pdfExport = nullptr;

// Runs `export --pdf` in kPdfProgram, which stands beside this program, with
// the same standard streams; its exit status is the command's.
int RunPdfProgram(const std::vector<std::string>& words, const std::optional<std::string>& paper,
                  std::ostream& out, std::ostream& err) {
  // The program is looked for only beside this one, never on the search path.
  const fs::path program = platform::ProgramFolder() / kPdfProgram;
  std::error_code ec;
  if (!fs::is_regular_file(program, ec)) {
    err << "brisca-book: the PDF export needs " << program.string()
        << " beside brisca-book, and it is not there\n";
    return kExitFindings;
  }
  // argv[0] is the full path, which posix_spawn also uses as the file to run. ExportPdf has
  // already checked that words holds exactly BOOK and FILE.
  std::vector<std::string> args{program.string(), "export", "--pdf", words[0], words[1]};
  if (paper) {
    args.emplace_back("--paper");
    args.push_back(*paper);
  }
  std::vector<char*> argv;
  // The char pointers point into args, so args must stay alive and unchanged until the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // What this program wrote so far comes before what the export writes.
  out.flush();
  err.flush();
  pid_t pid = 0;
  // No file actions are given, so the child inherits this process's descriptors and writes to the
  // real standard output and error, not to `out` and `err`.
  const int spawned = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  // posix_spawn returns its error number instead of setting errno, so the code hands that number
  // straight to strerror.
  if (spawned != 0) {
    err << "brisca-book: " << program.string()
        << " could not be started: " << std::strerror(spawned) << '\n';
    return kExitFindings;
  }
  int status = 0;
  // A wait interrupted by a signal is retried. Any other wait failure gives kExitFindings with no
  // message.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kExitFindings;
  }
  // The child's exit status passes through unchanged, so its usage errors stay kExitUsage.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  err << "brisca-book: " << program.string() << " ended by signal " << WTERMSIG(status) << '\n';
  return kExitFindings;
}

int ExportPdf(const std::vector<std::string>& words, const std::optional<std::string>& paper,
              std::ostream& out, std::ostream& err) {
  // The word count is checked before either runner is chosen, because both runners index words[0]
  // and words[1].
  if (words.size() != 2) return ExportUsage(err, "export --pdf takes a book and a file");
  if (g_pdfExport != nullptr) return g_pdfExport(words, paper, out, err);
  return RunPdfProgram(words, paper, out, err);
}

}  // namespace

void SetPdfExport(PdfExport run) { g_pdfExport = run; }

// pdf_command.cpp uses this too, so an unknown paper name is reported with the same usage text.
int ExportUsage(std::ostream& err, std::string_view why) {
  err << "brisca-book: " << why << '\n' << kUsage << '\n';
  return kExitUsage;
}

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool force = false;
  bool all = false;
  bool pdf = false;
  std::optional<std::string> paper;
  std::vector<std::string> words;
  // Options may appear anywhere among the words. "--help" returns as soon as the loop reaches it,
  // but an unknown option or a missing --paper value earlier in the line returns first.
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
        if (i + 1 >= args.size()) return ExportUsage(err, "--paper needs a paper size");
        paper = args[++i];
      } else {
        paper = arg.substr(std::string_view("--paper=").size());
      }
    } else if (arg == "--") {
      words.insert(words.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return ExportUsage(err, "unknown option \"" + arg + "\"");
    } else {
      words.push_back(arg);
    }
  }
  // Conflicting flags are reported before the word count is checked, so the message names the
  // conflict.
  if (pdf && all) return ExportUsage(err, "--pdf exports one book; it does not go with --all");
  if (pdf && force) return ExportUsage(err, "--force belongs to the website export");
  if (!pdf && paper) return ExportUsage(err, "--paper belongs to --pdf");
  if (pdf) return ExportPdf(words, paper, out, err);
  if (words.size() != 2) {
    return ExportUsage(err, all ? "export --all takes a data folder and a folder"
                                : "export takes a book and a folder");
  }
  const fs::path folder = words[1];
  publish::SiteOptions options;
  options.force = force;
  // With --all, words[0] is read as a data folder; otherwise it is read as a book. Both write into
  // words[1].
  const publish::ExportReport report = all ? publish::ExportAllSites(words[0], folder, options)
                                           : publish::ExportBookSite(words[0], folder, options);
  return ReportSite(report, folder, out, err);
}

}  // namespace brisca::cli
