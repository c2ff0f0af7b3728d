// brisca-book-pdf: brisca-book with the PDF export in its own process;
// brisca-book hands `export --pdf` to it.

#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/export_command.h"
#include "cli/pdf_command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  brisca::cli::SetPdfExport(&brisca::cli::ExportPdfInProcess);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = brisca::cli::RunBriscaBook(args, std::cin, std::cout, std::cerr);
  std::cout.flush();
  return std::cout.good() ? status : brisca::cli::kExitFindings;
}
