#pragma once

// The PDF export of brisca-book run in this process (it needs Qt Gui): the
// function the PDF program and the tests install with SetPdfExport.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace brisca::cli {

int ExportPdfInProcess(const std::vector<std::string>& words,
                       const std::optional<std::string>& paper, std::ostream& out,
                       std::ostream& err);

}  // namespace brisca::cli
