#include <QApplication>
#include <filesystem>
#include <string>
#include <system_error>

#include "setup/setup_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The removal run's path may hold blanks; joining the arguments gives back
  // the command line it was started with.
  std::string args;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) args += ' ';
    args += argv[i];
  }
  return brisca::setup::RunSetup(ec ? std::string(argv[0]) : self.string(), args);
}
