#include <QApplication>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "setup/setup_app.h"
#include "setup/unattended.h"

int main(int argc, char** argv) {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string ownPath = ec ? std::string(argv[0]) : self.string();
  const std::vector<std::string> argList(argv + 1, argv + argc);
  // A scripted run opens no window, so it needs no display either.
  if (brisca::setup::IsUnattended(argList)) {
    return brisca::setup::RunUnattended(ownPath, argList);
  }
  QApplication app(argc, argv);
  // The removal run's path may hold blanks; joining the arguments (without
  // the options Qt took) gives back the command line it was started with.
  std::string args;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) args += ' ';
    args += argv[i];
  }
  return brisca::setup::RunSetup(ownPath, args);
}
