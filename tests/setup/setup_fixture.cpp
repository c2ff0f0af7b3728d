/*
 * Builds the fixture's setup folder from UTF-8 text and lists folder trees for the tests' checks.
 * LoadText turns each LF into CR LF, passes the text through brisca::test::Sj, writes it as
 * setup.INF beside a placeholder `setup` file, then reads it with Load.
 */
#include "setup_fixture.h"

#include <algorithm>

#include "platform/cp932.h"

namespace brisca::setup::test {

SetupContext SetupFixture::LoadText(const std::string& utf8) {
  std::string crlf;
  for (char c : utf8) {
    // A CR goes before each LF, so "a\nb" becomes "a\r\nb".
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  tmp.WriteFile(Source() / "setup.INF", brisca::test::Sj(crlf));
  tmp.WriteFile(Source() / "setup", "setup program");
  return Load();
}

std::vector<std::string> ListTree(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads end the walk on an error instead of throwing, so a missing folder
  // gives an empty list.
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const auto rel = it->path().lexically_relative(folder).string();
    if (it->is_symlink(ec)) {
      names.push_back(rel + "@");
    } else if (!it->is_directory(ec)) {
      names.push_back(rel);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace brisca::setup::test
