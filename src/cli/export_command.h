#pragma once

// brisca-book export: a book (or every registered book) as a static website,
// or a book as a PDF.

#include <iosfwd>
#include <string>
#include <vector>

namespace brisca::cli {

// `args` are the words after "export". Missing links are listed on `err`,
// the summary goes to `out`.
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace brisca::cli
