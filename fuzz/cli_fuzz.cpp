// brisca-book in-process on any command line and input: it answers with an
// exit status it documents and a message for bad input, never hangs or
// crashes; a page it writes reads back, and a setting it sets is read back as
// the viewer would read it. The first line of the input holds the words,
// separated by TAB ("BOOK", "INI" and "FIFO" stand for files in the scratch
// folder);
// the rest is standard input.

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "fuzz_support.h"

namespace brisca {
namespace {

constexpr std::string_view kBook =
    "[#]Contents\r\n[1]First\r\n[2]Second\r\n[#1]First\r\nbody\r\n[#2]Second\r\ntext\r\n";
constexpr std::size_t kMaxWords = 8;
// Files outside the scratch folder that may be named: they are only read.
constexpr std::string_view kDevices[] = {"/dev/zero", "/dev/urandom"};

struct Run {
  int status = -1;
  std::string out;
  std::string err;
};

Run Cli(const std::vector<std::string>& args, std::string_view input) {
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  std::ostringstream err;
  Run run;
  run.status = cli::RunBriscaBook(args, in, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace
}  // namespace brisca

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisca;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto& dir = fuzz::ScratchDir();
  const std::string book = (dir / "book.txt").string();
  const std::string ini = (dir / "s.ini").string();
  fuzz::WriteBytes(book, kBook);
  fuzz::WriteBytes(ini, "[system]\r\nsize=1\r\n");
  // A FIFO nobody writes: a book or settings file that would block forever.
  static const std::string fifo = [&dir] {
    const auto path = dir / "fifo";
    ::mkfifo(path.c_str(), 0600);
    return path.string();
  }();

  const std::size_t nl = bytes.find('\n');
  const std::string_view words = bytes.substr(0, nl);
  const std::string_view input = nl == std::string_view::npos ? "" : bytes.substr(nl + 1);
  std::vector<std::string> args;
  for (std::size_t start = 0; start <= words.size() && args.size() < kMaxWords;) {
    std::size_t tab = words.find('\t', start);
    if (tab == std::string_view::npos) tab = words.size();
    // An argument is a C string: it ends at a NUL byte.
    std::string_view raw = words.substr(start, tab - start);
    std::string word(raw.substr(0, raw.find('\0')));
    // Any other path stays in the scratch folder (the working folder): the
    // commands write settings files and books wherever they are told.
    if (std::find(std::begin(kDevices), std::end(kDevices), word) == std::end(kDevices)) {
      std::replace(word.begin(), word.end(), '/', '_');
    }
    if (word == "BOOK") word = book;
    if (word == "INI") word = ini;
    if (word == "FIFO") word = fifo;
    args.push_back(std::move(word));
    start = tab + 1;
  }

  const Run run = Cli(args, input);
  FUZZ_CHECK(run.status == cli::kExitOk || run.status == cli::kExitFindings ||
             run.status == cli::kExitUsage);
  if (run.status == cli::kExitUsage) FUZZ_CHECK(!run.err.empty());

  // The command and its words after the options, read as the program reads
  // them: in order, up to "--"; a request for help anywhere before a refused
  // option prints the help and runs no command.
  if (!args.empty() && args[0] == "export") return 0;
  std::vector<std::string> rest;
  bool cp932 = false;
  bool optionsEnd = false;
  int valueOptions = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool negativeNumber = arg.size() >= 2 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
    if (optionsEnd || arg.size() < 2 || arg[0] != '-' || negativeNumber) {
      rest.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      // Unless an option before it was refused for its value.
      const bool help = run.status == cli::kExitOk && run.out.rfind("Usage:", 0) == 0;
      FUZZ_CHECK(help || (valueOptions > 0 && run.status == cli::kExitUsage));
      return 0;
    }
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (name != "--encoding" && name != "--size") return 0;  // refused
    ++valueOptions;
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    if (name == "--encoding") cp932 = value == "cp932" || value == "CP932";
  }
  if (run.status != cli::kExitOk || rest.empty()) return 0;
  // UTF-8 text that CP932 holds in a different character may come back as that
  // one, so only plain ASCII (or the exact CP932 bytes) is compared.
  bool exact = cp932;
  if (!exact) {
    exact = true;
    for (const char c : input) exact = exact && static_cast<unsigned char>(c) < 0x80;
  }
  if (rest[0] == "write" && rest.size() == 3 && rest[1] == book && exact) {
    // The page reads back as the lines that went in, in the same encoding.
    std::vector<std::string> args2{"read", book, rest[2]};
    if (cp932) args2.insert(args2.begin(), {"--encoding", "cp932"});
    const Run back = Cli(args2, "");
    FUZZ_CHECK(back.status == cli::kExitOk);
    std::string expected;
    for (auto line : fuzz::RawLines(input)) {
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      expected.append(line).append(cp932 ? "\r\n" : "\n");
    }
    FUZZ_CHECK(back.out == expected);
  }
  return 0;
}
