#include "core/page_html.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/render.h"
#include "core/settings.h"

namespace brisca::core {

std::string FontOpen(std::int64_t size) { return "<font size=+" + IntToString(size) + ">"; }

std::int64_t ReadTextSize(const platform::ProfileBatch& settings) {
  return static_cast<std::int32_t>(settings.ReadInt(kSectionSystem, kKeySize, 0));
}

std::vector<std::string> ReadBookNames(const platform::ProfileBatch& settings) {
  std::uint32_t count = settings.ReadInt(kSectionBook, kKeyBookCount, 0);
  if (count > kMaxRegisteredBooks) {
    count = static_cast<std::int32_t>(count) < 0 ? 0 : kMaxRegisteredBooks;
  }
  std::vector<std::string> names;
  for (std::uint32_t i = 1; i <= count; ++i) {
    names.push_back(settings.ReadString(kSectionBook, IntToString(i), "", 260));
  }
  return names;
}

std::string EscapeHtml(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size());
  for (const char c : cp932) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string GeneratedPage(std::int64_t size, std::string_view heading, std::string_view lines) {
  std::string page;
  page.reserve(lines.size() + 512);
  page.append(kDocumentStart).append(kCrLf).append(kBodyStart).append(kCrLf);
  page.append(FontOpen(size + 1)).append(kCrLf);
  page.append(heading).append(kCrLf);
  page.append("</font><p>").append(kCrLf);
  page.append(FontOpen(size)).append(kCrLf);
  page.append(lines);
  page.append("</font>").append(kCrLf);
  page.append(kBodyEnd).append(kCrLf).append(kDocumentEnd);
  return page;
}

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return (::close(fd) == 0) && ok;
}

}  // namespace brisca::core
