#pragma once

// brisca-book: the book engine from the command line, for scripts and for
// checking books without a display. Everything a command does goes through
// the streams given, so the commands run in-process in tests as well.

#include <iosfwd>
#include <string>
#include <vector>

namespace brisca::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFindings = 1;  // check found something, or the command failed
inline constexpr int kExitUsage = 2;     // the command line or its input is wrong

// Runs one command line (without the program name). Output goes to `out`,
// one-line error messages to `err`; `in` is read by "write".
int RunBriscaBook(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace brisca::cli
