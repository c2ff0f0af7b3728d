/*
 * Shared helpers for the publishing tests: a sample book kept as UTF-8 and written to disk as
 * CP932, a lookup of programs along PATH, and a runner that forks a program and collects its
 * standard output and error in a temporary file that is read back and removed.
 */
#include "publish_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/cp932.h"

namespace brisca::test {

// Holds each kind of entry the exporters handle: a zero-padded id beside its plain twin, a missing
// page, links to another book, to a launched file and to the web, and ids that are a device name,
// hold a slash or dots, or are a kanji.
const char* const kHarbourBook =
    "[#]港の案内　目次\r\n"
    "港町へようこそ。\r\n"
    "[1]港と灯台\r\n"
    "[007]ゼロのついたページ\r\n"
    "[7]七のページ\r\n"
    "[99]まだないページ\r\n"
    "<a href=\"山.txt::\">山の案内</a>\r\n"
    "<a href=\"#起動#docs/地図.pdf\">地図</a>\r\n"
    "<a href=\"http://example.com/\">ウェブ</a>\r\n"
    "[#1]港と灯台\r\n"
    "<b>灯</b>台はｶﾞｲﾄﾞブックの名所です。\r\n"
    "[2]フェリー乗り場\r\n"
    "[#2]フェリー乗り場\r\n"
    "ＦＥＲＲＹは毎朝出ます。\r\n"
    "[#007]ゼロのついたページ\r\n"
    "ゼロ付き\r\n"
    "[#7]七のページ\r\n"
    "表示ソ\r\n"
    "[#CON]デバイス名\r\n"
    "[#x/y]スラッシュ\r\n"
    "[#..]点点\r\n"
    "[#表]漢字の番号\r\n";

void WriteCp932(const std::filesystem::path& file, std::string_view utf8) {
  std::ofstream(file, std::ios::binary) << platform::Utf8ToCp932(utf8).text;
}

std::optional<std::filesystem::path> FindProgram(std::string_view name) {
  const char* path = std::getenv("PATH");
  // Without PATH only /usr/bin and /bin are searched; with "/a:/b" the loop tries /a/NAME, then
  // /b/NAME, and returns the first one that is executable.
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  }
  return std::nullopt;
}

ToolRun RunTool(const std::vector<std::string>& argv) {
  // mkstemp fills in the X's in place, so pattern later names the file to read back and remove.
  char pattern[] = "/tmp/brisca-tool-XXXXXX";
  const int fd = ::mkstemp(pattern);
  ToolRun run;
  if (fd < 0) return run;
  const pid_t pid = ::fork();
  // In the child both output streams go to the temporary file; 127 is the exit status when the
  // program cannot be started.
  if (pid == 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fd);
  // A child killed by a signal reports 128 plus the signal number, so it never looks like a clean
  // exit.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(pattern, std::ios::binary);
  run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  ::unlink(pattern);
  return run;
}

}  // namespace brisca::test
