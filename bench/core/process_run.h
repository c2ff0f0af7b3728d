#pragma once

// Runs a whole program as a benchmark sees it: the wall time from fork to exit
// and the peak resident memory of the process.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace brisca::bench {

struct Run {
  double seconds = 0;
  long peakKilobytes = 0;
  int status = -1;
};

// Runs a program with its output going to `out` and waits for it. Never
// /dev/null: grep stops at the first match when it sees its output is lost.
inline Run RunProgram(const std::vector<std::string>& args, bool cLocale,
                      const std::filesystem::path& out) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    if (cLocale) setenv("LC_ALL", "C", 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKilobytes = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace brisca::bench
