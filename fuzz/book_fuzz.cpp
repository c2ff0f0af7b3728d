// The book engine on any bytes: the line reader with tiny and default
// buffers, the page scan, rendering, a page save read back, and identifier
// stepping. The input is the book file itself, so any book is a seed; the
// pages looked at are the book's own headings and a few fixed identifiers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/book_check.h"
#include "core/book.h"
#include "core/book_reader.h"
#include "core/render.h"
#include "core/settings.h"
#include "fuzz_support.h"
#include "platform/cp932.h"

namespace brisca {
namespace {

using core::BookReader;
using fuzz::Mix;

constexpr char kEndOfBook = 0x1A;
// Small enough that a few hundred bytes of input hold a line the reader refuses.
constexpr std::size_t kSmallLineLimit = 64;

struct Read {
  std::vector<std::string> lines;
  std::optional<std::uint64_t> longLine;
  std::optional<std::uint64_t> endMark;
};

Read ReadLines(std::string_view book, std::size_t chunk, std::size_t maxLine) {
  std::istringstream in{std::string(book)};
  BookReader reader(in, chunk, maxLine);
  Read read;
  std::string_view line;
  while (reader.Next(line)) read.lines.emplace_back(line);
  read.longLine = reader.LongLineOffset();
  read.endMark = reader.EndMarkOffset();
  return read;
}

// The same lines as the copy of a save sees them: runs of whole lines without
// the marker, and single lines where it stands.
std::vector<std::string> ReadRuns(std::string_view book, std::size_t chunk,
                                  std::string_view marker) {
  std::istringstream in{std::string(book)};
  BookReader reader(in, chunk);
  std::vector<std::string> lines;
  std::string_view run;
  std::string_view line;
  for (;;) {
    while (reader.NextRunWithout(marker, run)) {
      FUZZ_CHECK(!run.empty() && run.back() == '\n');
      FUZZ_CHECK(run.find(marker) == std::string_view::npos || marker.empty());
      for (std::size_t start = 0; start < run.size();) {
        const std::size_t end = run.find('\n', start);
        std::size_t cut = end;
        if (cut > start && run[cut - 1] == '\r') --cut;
        lines.emplace_back(run.substr(start, cut - start));
        start = end + 1;
      }
    }
    if (!reader.Next(line)) break;
    lines.emplace_back(line);
  }
  return lines;
}

// The lines of the book by the book rules, written plainly.
std::vector<std::string> ReferenceLines(std::string_view book) {
  book = book.substr(0, book.find(kEndOfBook));
  std::vector<std::string> lines;
  while (!book.empty()) {
    const std::size_t nl = book.find('\n');
    std::string_view line = book.substr(0, nl);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    book.remove_prefix(nl + 1);
  }
  return lines;
}

bool HasMarker(std::string_view line, std::string_view marker) {
  return platform::Contains(line, marker);
}

// The page scan over a list of lines, written without the reader's skipping.
std::optional<std::vector<std::string>> ReferenceScan(const std::vector<std::string>& lines,
                                                      std::string_view pageId) {
  const std::string heading = "[#" + std::string(pageId) + "]";
  std::optional<std::vector<std::string>> page;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string& line = lines[i];
    if (!HasMarker(line, heading)) {
      if (page && HasMarker(line, "[#")) return page;
      if (page) page->push_back("body:" + line);
      ++i;
      continue;
    }
    const std::size_t close = platform::Find(line, "]");
    page = std::vector<std::string>{
        "title:" + line.substr(close == platform::kNpos ? line.size() : close + 1)};
    ++i;
    if (i == lines.size() || HasMarker(lines[i], "[#")) return page;
    page->push_back("first:" + lines[i]);
    ++i;
  }
  return page;
}

std::optional<std::vector<std::string>> Scan(std::string_view book, std::string_view pageId) {
  std::istringstream in{std::string(book)};
  std::vector<std::string> page;
  core::PageScanSink sink;
  sink.onHeading = [&](std::string_view, std::string_view title) {
    page.assign({"title:" + std::string(title)});
  };
  sink.onBodyLine = [&](std::string_view line, bool first) {
    page.push_back((first ? "first:" : "body:") + std::string(line));
  };
  if (!core::ScanPage(in, pageId, sink)) return std::nullopt;
  return page;
}

// Identifiers a save can be asked for: what the CLI passes on (no "]", no line
// break), cut to the identifier length on a character boundary.
std::vector<std::string> PageIds(std::string_view book) {
  std::vector<std::string> ids{"", "1", "0"};
  std::istringstream in{std::string(book)};
  BookReader reader(in);
  std::string_view line;
  while (ids.size() < 6 && reader.NextContaining("[#", line)) {
    for (const auto& id : core::HeadingIds(line)) {
      if (id.size() > core::kMaxPageIdBytes || platform::EndsInLoneLeadByte(id)) continue;
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
  }
  return ids;
}

std::string ReadPage(const std::filesystem::path& file, std::string_view pageId) {
  return core::ReadPageText(pageId, file);
}

void CheckReader(std::string_view book) {
  const Read whole = ReadLines(book, BookReader::kChunkBytes, BookReader::kMaxLineBytes);
  FUZZ_CHECK(!whole.longLine);
  FUZZ_CHECK(whole.lines == ReferenceLines(book));
  const std::size_t endMark = book.find(kEndOfBook);
  FUZZ_CHECK(
      whole.endMark ==
      (endMark == std::string_view::npos ? std::nullopt : std::optional<std::uint64_t>(endMark)));
  for (const std::size_t chunk : {std::size_t{16}, std::size_t{17}, std::size_t{61}}) {
    FUZZ_CHECK(ReadLines(book, chunk, BookReader::kMaxLineBytes).lines == whole.lines);
    FUZZ_CHECK(ReadRuns(book, chunk, "[#") == whole.lines);
    FUZZ_CHECK(ReadRuns(book, chunk, "[#1]") == whole.lines);
  }
  // With a small limit the reader stops at the first line that reaches it,
  // where FindLongLine says, having given every line before it.
  const Read limited = ReadLines(book, 16, kSmallLineLimit);
  std::istringstream in{std::string(book)};
  const auto longLine = core::FindLongLine(in, kSmallLineLimit);
  FUZZ_CHECK(limited.longLine.has_value() == longLine.has_value());
  if (longLine) {
    FUZZ_CHECK(limited.lines.size() == *longLine - 1);
    FUZZ_CHECK(std::equal(limited.lines.begin(), limited.lines.end(), whole.lines.begin()));
    // The line as the file holds it (a CR before its LF counts) fills the limit.
    const auto raw = fuzz::RawLines(book.substr(0, book.find(kEndOfBook)));
    FUZZ_CHECK(raw[*longLine - 1].size() >= kSmallLineLimit);
  } else {
    FUZZ_CHECK(limited.lines == whole.lines);
  }
}

// A save of `pageId` with a page built from the book's own bytes: the page
// reads back, pages whose lines it does not touch read the same, the bytes
// after a 0x1A stay, and the same save again changes nothing.
void CheckSave(std::string_view book, const std::string& pageId, std::uint32_t choice) {
  const auto& dir = fuzz::ScratchDir();
  const auto file = dir / "book.txt";
  fuzz::WriteBytes(file, book);

  // Title and body lines: pieces of the book without line breaks, 0x1A or "[#".
  std::vector<std::string> pieces;
  for (const auto& line : ReferenceLines(book)) {
    if (pieces.size() == 3) break;
    std::string piece;
    for (const char c : line) {
      if (c != '\r' && c != kEndOfBook) piece.push_back(c);
    }
    if (!platform::Contains(piece, "[#")) pieces.push_back(piece);
  }
  const std::string title = choice & 1 ? std::string("T") : (pieces.empty() ? "" : pieces[0]);
  std::string pageText = "[#" + pageId + "]" + title + "\n";
  std::string expected = title + "\r\n";
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    pageText += pieces[i] + (choice & 2 ? "\r\n" : "\n");
    expected += pieces[i] + "\r\n";
  }
  // A title holding a "]" or "[#" is a heading of its own, not a page's title.
  if (platform::Contains(title, "]") || platform::Contains(title, "[#")) return;

  std::vector<std::pair<std::string, std::string>> before;
  const std::string heading = "[#" + pageId + "]";
  for (const auto& id : PageIds(book)) {
    if (id == pageId) continue;
    const std::string other = "[#" + id + "]";
    // Pages that share a line with the saved page's heading change with it.
    bool shares = platform::Contains(heading, other) || platform::Contains(other, heading);
    for (const auto& line : ReferenceLines(book)) {
      shares = shares || (HasMarker(line, other) && HasMarker(line, heading));
    }
    if (!shares) before.emplace_back(id, ReadPage(file, id));
  }

  const auto result = core::ReplacePage(pageId, file, pageText);
  FUZZ_CHECK(result == core::ReplaceResult::Saved);
  const std::string saved = fuzz::ReadBytes(file);
  FUZZ_CHECK(ReadPage(file, pageId) == expected);
  for (const auto& [id, text] : before) FUZZ_CHECK(ReadPage(file, id) == text);
  const std::size_t endMark = book.find(kEndOfBook);
  if (endMark != std::string_view::npos) {
    const std::string_view tail = book.substr(endMark);
    FUZZ_CHECK(saved.size() >= tail.size() &&
               std::string_view(saved).substr(saved.size() - tail.size()) == tail);
  }
  FUZZ_CHECK(core::ReplacePage(pageId, file, pageText) == core::ReplaceResult::Saved);
  FUZZ_CHECK(fuzz::ReadBytes(file) == saved);
  FUZZ_CHECK(!std::filesystem::exists(dir / "book.txt.temp"));
}

void CheckStep(std::string_view bytes) {
  std::string id;
  for (const char c : bytes.substr(0, core::kMaxPageIdBytes))
    id.push_back(static_cast<char>('0' + static_cast<unsigned char>(c) % 10));
  const std::string up = core::StepPageId(id, true);
  FUZZ_CHECK(core::StepPageId(up, false) == id);
  if (!id.empty()) FUZZ_CHECK(core::StepPageId(core::StepPageId(id, false), true) == id);
  // Any text at all steps without harm.
  core::StepPageId(bytes.substr(0, 32), true);
  core::StepPageId(bytes.substr(0, 32), false);
  // Numbers read as strtoll reads them, limits included.
  const std::string text(bytes.substr(0, 32));
  FUZZ_CHECK(core::StringToLong(text) == std::strtoll(text.c_str(), nullptr, 10));
}

// What a book's check finds, from the lines one by one: each heading line
// ends the open pages, except those it names again after a body; a page
// shows the links of the part it ended with.
std::vector<cli::Finding> ReferenceCheck(const std::vector<std::string>& lines) {
  using Kind = cli::Finding::Kind;
  struct Link {
    std::uint64_t line;
    std::string target;
  };
  std::vector<std::vector<Link>> parts;        // the parts that some page shows
  std::map<std::string, std::uint64_t> first;  // page -> its first heading line
  std::map<std::string, std::size_t> shown;    // page -> its part
  std::vector<cli::Finding> findings;
  std::vector<std::string> open;
  std::vector<Link> part;
  std::uint64_t lastHeading = 0;
  const auto end = [&](const std::vector<std::string>& ended) {
    if (ended.empty()) return;
    parts.push_back(part);
    for (const auto& id : ended) shown[id] = parts.size() - 1;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::uint64_t number = i + 1;
    const std::string& line = lines[i];
    if (!platform::Contains(line, "[#")) {
      if (open.empty()) continue;
      if (const auto link = core::SplitLinkLine(line))
        part.push_back({number, std::string(link->target)});
      continue;
    }
    const auto ids = core::HeadingIds(line);
    std::vector<std::string> next;
    std::vector<std::string> ended;
    for (const auto& id : open) {
      const bool named = std::find(ids.begin(), ids.end(), id) != ids.end();
      (number > lastHeading + 1 && named ? next : ended).push_back(id);
    }
    end(ended);
    for (const auto& id : ids) {
      if (first.emplace(id, number).second) {
        next.push_back(id);
      } else if (std::find(next.begin(), next.end(), id) == next.end()) {
        findings.push_back({Kind::HiddenHeading, number, id, first[id]});
      }
    }
    open = next;
    part.clear();
    lastHeading = number;
  }
  end(open);
  for (const auto& links : parts) {
    for (const auto& link : links) {
      if (!first.count(link.target))
        findings.push_back({Kind::MissingTarget, link.line, link.target, 0});
    }
  }
  std::set<std::string> reached;
  if (!first.count("")) {
    findings.push_back({Kind::NoContents, 0, "", 0});
  } else {
    std::vector<std::string> queue{""};
    reached.insert("");
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const auto it = shown.find(queue[q]);
      if (it == shown.end()) continue;
      for (const auto& link : parts[it->second]) {
        if (first.count(link.target) && reached.insert(link.target).second)
          queue.push_back(link.target);
      }
    }
  }
  std::vector<std::pair<std::uint64_t, std::string>> unreached;
  for (const auto& [id, line] : first) {
    if (!reached.count(id)) unreached.emplace_back(line, id);
  }
  std::sort(unreached.begin(), unreached.end());
  for (const auto& [line, id] : unreached) findings.push_back({Kind::Unreached, line, id, 0});
  std::stable_sort(findings.begin(), findings.end(),
                   [](const cli::Finding& a, const cli::Finding& b) { return a.line < b.line; });
  return findings;
}

bool SameFindings(const std::vector<cli::Finding>& a, const std::vector<cli::Finding>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.kind == y.kind && x.line == y.line && x.pageId == y.pageId &&
           x.otherLine == y.otherLine;
  });
}

// The check reads the book in chunks and looks only at the lines that may
// matter; with any chunk size it finds what the line-by-line check finds.
void CheckCheck(std::string_view book, const std::vector<std::string>& lines,
                std::uint32_t choice) {
  const auto expected = ReferenceCheck(lines);
  std::istringstream in{std::string(book)};
  FUZZ_CHECK(SameFindings(cli::CheckBook(in), expected));
  std::istringstream again{std::string(book)};
  FUZZ_CHECK(SameFindings(cli::CheckBook(again, 16 + choice % 200), expected));
}

}  // namespace
}  // namespace brisca

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisca;
  const std::string_view book(reinterpret_cast<const char*>(data), size);
  CheckReader(book);
  const auto lines = ReferenceLines(book);
  const auto ids = PageIds(book);
  for (const auto& id : ids) FUZZ_CHECK(Scan(book, id) == ReferenceScan(lines, id));
  const std::uint32_t choice = fuzz::Mix(book);
  const std::string& saved = ids[choice % ids.size()];

  const auto file = fuzz::ScratchDir() / "book.txt";
  fuzz::WriteBytes(file, book);
  core::RenderPage(saved, file, static_cast<int>(choice >> 8) % 5);
  CheckCheck(book, lines, choice >> 12);
  CheckSave(book, saved, choice >> 4);
  CheckStep(book);
  return 0;
}
