/*
 * Runs one brisca-book command on the standard streams.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = brisca::cli::RunBriscaBook(args, std::cin, std::cout, std::cerr);
  // Flushing first means a failed write to standard output turns the status into kExitFindings.
  std::cout.flush();
  return std::cout.good() ? status : brisca::cli::kExitFindings;
}
