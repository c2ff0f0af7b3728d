/*
 * Runs the brisca-book command line without a display. RunBriscaBook hands "export" to RunExport,
 * and otherwise lets ParseOptions fill one shared Context with the encoding, the text size and the
 * remaining words before picking a handler by the first word. Each handler checks its word count
 * with WantWords, converts UTF-8 arguments to the CP932 bytes the files hold, and vets a book with
 * CheckBookFile before it opens it again for the real work. Output goes through Emit, which
 * converts CP932 to UTF-8 unless --encoding cp932 is given. Errors go through Fail, which prints
 * the message and returns the status, so each handler can return its result directly.
 */
#include "cli/commands.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string_view>

#include "cli/book_check.h"
#include "cli/export_command.h"
#include "core/book.h"
#include "core/book_pages.h"
#include "core/book_reader.h"
#include "core/page_text.h"
#include "core/render.h"
#include "core/search.h"
#include "platform/cp932.h"
#include "platform/profile_file.h"

namespace brisca::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgram = "brisca-book";
// Enough of the start of a file to tell a book from binary data.
constexpr std::size_t kSniffBytes = 64 * 1024;
// The inclusive upper bound ParseOptions accepts for --size, so 0 through 100 pass and 101 is
// refused.
constexpr int kMaxTextSize = 100;

// ParseOptions prints this as is on --help or -h and ends the run with the success status before
// any command is checked.
constexpr std::string_view kHelp = R"(Usage: brisca-book [--encoding utf-8|cp932] COMMAND ...

Reads and changes guide books (CP932 text files of numbered pages) and
settings files without a display.

Commands:
  pages BOOK                   every page heading in file order: id TAB title
  show BOOK ID [--size N]      the HTML fragment the viewer shows for the page
                               (text size step N, default 0; settings untouched)
  read BOOK ID                 the page's title line, then its body lines
  write BOOK ID                replaces (or appends) the page with standard
                               input: a title line, then the body lines
  step ID up|down              the next or previous page identifier
  check BOOK                   links to missing pages, headings never shown,
                               pages no link reaches from the contents page
  search BOOK WORD...          the pages that hold every word, in book order:
                               id TAB title TAB excerpt (exit status 1 when
                               none does); case, full-width letters and digits
                               and half-width katakana are matched loosely
  ini get FILE SECTION KEY [DEFAULT]
  ini getint FILE SECTION KEY [DEFAULT]
  ini set FILE SECTION KEY VALUE
                               read or write a settings file as the viewer does
  export BOOK FOLDER [--force] the book as a website: FOLDER/index.html is its
                               contents page (FOLDER must be missing or empty
                               unless --force)
  export --all DATA_FOLDER FOLDER [--force]
                               every book registered in DATA_FOLDER, each in
                               its own folder, with a book list as index.html
  export --pdf BOOK FILE.pdf [--paper A4|A5|B5|Letter|Legal]
                               the book as a PDF (A4 unless --paper)

The contents page has the empty identifier: write it as "".
Text is read and written as UTF-8; with --encoding cp932 standard input and
output carry the exact CP932 bytes of the files (page text with CR LF).
Arguments are UTF-8.

Exit status: 0 done; 1 check found something, search found nothing, or the
command failed; 2 wrong command line or bad input.
)";

// The state every handler shares. words[0] is the command word and the words after it are its
// operands, in the order given, with the options taken out.
struct Context {
  Context(std::istream& input, std::ostream& output, std::ostream& errors)
      : in(input), out(output), err(errors) {}
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool cp932 = false;
  // Set only by --size. RunBriscaBook refuses it for every command but show, and Show uses 0 when
  // it is unset.
  std::optional<int> size;
  std::vector<std::string> words;
};

// Returns `status` unchanged so a caller can write "return Fail(...)". Every message is prefixed
// with the program name and a colon.
int Fail(Context& ctx, int status, std::string_view message) {
  ctx.err << kProgram << ": " << message << '\n';
  return status;
}

// Text from the book or settings file, as the user asked to see it.
void Emit(Context& ctx, std::string_view cp932, bool lineEndsToLf = false) {
  // In CP932 mode the bytes pass untouched, CR LF line ends included.
  if (ctx.cp932) {
    ctx.out << cp932;
    return;
  }
  std::string text = platform::Cp932ToUtf8(cp932).text;
  // Only a CR directly before an LF is dropped. For example "a\r\nb\r" becomes "a\nb\r", because
  // the lone last CR stays.
  if (lineEndsToLf) {
    std::string lf;
    lf.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      lf.push_back(text[i]);
    }
    text.swap(lf);
  }
  ctx.out << text;
}

// An argument (UTF-8) as the CP932 bytes the files hold.
std::optional<std::string> ArgToCp932(Context& ctx, std::string_view what, const std::string& arg) {
  platform::Conversion c = platform::Utf8ToCp932(arg);
  // Prints the usage error itself, so callers only return the usage status and print nothing more.
  if (!c.ok) {
    Fail(ctx, kExitUsage,
         std::string(what) + " \"" + arg + "\" holds characters CP932 cannot hold");
    return std::nullopt;
  }
  return std::move(c.text);
}

std::optional<std::string> PageIdArg(Context& ctx, const std::string& arg) {
  auto id = ArgToCp932(ctx, "identifier", arg);
  if (!id) return std::nullopt;
  // The limit counts CP932 bytes and not UTF-8 bytes: a kanji that takes 3 bytes in the argument
  // counts as 2 here.
  if (id->size() > core::kMaxPageIdBytes) {
    Fail(ctx, kExitUsage,
         "identifier \"" + arg + "\" is longer than " + std::to_string(core::kMaxPageIdBytes) +
             " bytes");
    return std::nullopt;
  }
  return id;
}

// A book must be a readable file of text; the message names what is wrong.
bool CheckBookFile(Context& ctx, const fs::path& book) {
  const std::string name = book.string();
  std::error_code ec;
  // With the error code, a status that cannot be read comes back with no type, and fs::exists is
  // false for it, so the first check reports "no such file".
  const auto status = fs::status(book, ec);
  if (!fs::exists(status)) {
    Fail(ctx, kExitUsage, name + ": no such file");
    return false;
  }
  if (fs::is_directory(status)) {
    Fail(ctx, kExitUsage, name + ": is a folder, not a book");
    return false;
  }
  // A FIFO or a device would block or never end.
  if (!fs::is_regular_file(status)) {
    Fail(ctx, kExitUsage, name + ": is not a regular file, not a book");
    return false;
  }
  std::ifstream in(book, std::ios::binary);
  if (!in) {
    Fail(ctx, kExitUsage, name + ": cannot be read");
    return false;
  }
  // Reads at most kSniffBytes. A shorter file stops at its end, which sets eof and fail but not
  // bad, so only bad() means a read error.
  std::string head(kSniffBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  if (in.bad()) {
    Fail(ctx, kExitUsage, name + ": cannot be read");
    return false;
  }
  head.resize(static_cast<std::size_t>(in.gcount()));
  // CP932 text never holds a NUL byte; binary data nearly always does.
  if (head.find('\0') != std::string::npos) {
    Fail(ctx, kExitUsage, name + ": holds binary data, not a book");
    return false;
  }
  // The short read above can leave failbit set, and seekg does nothing while it is set, so the
  // flags are cleared first.
  in.clear();
  in.seekg(0);
  // The stream is only used for these checks. Each handler opens the book again for its own
  // reading.
  if (const auto line = core::FindLongLine(in)) {
    Fail(ctx, kExitUsage,
         name + ": line " + std::to_string(*line) + " is longer than " +
             std::to_string(core::BookReader::kMaxLineBytes >> 20) + " MiB; the book is not read");
    return false;
  }
  return true;
}

// The count includes the command word, so "pages BOOK" needs exactly 2 words. The bounds are
// inclusive.
bool WantWords(Context& ctx, std::size_t least, std::size_t most, std::string_view usage) {
  const std::size_t n = ctx.words.size();
  if (n >= least && n <= most) return true;
  Fail(ctx, kExitUsage, "usage: brisca-book " + std::string(usage));
  return false;
}

int Pages(Context& ctx) {
  if (!WantWords(ctx, 2, 2, "pages BOOK")) return kExitUsage;
  const fs::path book = ctx.words[1];
  if (!CheckBookFile(ctx, book)) return kExitUsage;
  std::ifstream in;
  // A second open after CheckBookFile. A failure here is a command failure and not a usage error.
  if (!core::OpenBookForReading(book, in))
    return Fail(ctx, kExitFindings, book.string() + ": cannot be read");
  core::BookReader reader(in);
  std::string_view line;
  // Whole rows go out in large blocks: a big book has many thousand headings.
  constexpr std::size_t kBlock = std::size_t{64} << 10;
  std::string rows;
  // Only lines that hold "[#" come back. A heading line naming several identifiers gives one row
  // per identifier, each with the same title.
  while (reader.NextContaining("[#", line)) {
    const std::string_view title = core::HeadingTitle(line);
    for (const auto& id : core::HeadingIds(line)) {
      rows.append(id).append(1, '\t').append(title).append(1, '\n');
    }
    // Flushed once the rows reach 64 KiB. Only whole rows are in a block, so no row is split
    // between two conversions.
    if (rows.size() >= kBlock) {
      Emit(ctx, rows);
      rows.clear();
    }
  }
  if (!rows.empty()) Emit(ctx, rows);
  return kExitOk;
}

int Show(Context& ctx) {
  if (!WantWords(ctx, 3, 3, "show BOOK ID [--size N]")) return kExitUsage;
  const fs::path book = ctx.words[1];
  // The identifier is checked before the book, so a bad identifier is reported even when the book
  // is missing.
  const auto id = PageIdArg(ctx, ctx.words[2]);
  if (!id) return kExitUsage;
  if (!CheckBookFile(ctx, book)) return kExitUsage;
  // The HTML is emitted without line-end conversion, unlike the output of read.
  Emit(ctx, core::RenderPage(*id, book, ctx.size.value_or(0)));
  return kExitOk;
}

int Read(Context& ctx) {
  if (!WantWords(ctx, 3, 3, "read BOOK ID")) return kExitUsage;
  const fs::path book = ctx.words[1];
  const auto id = PageIdArg(ctx, ctx.words[2]);
  if (!id) return kExitUsage;
  if (!CheckBookFile(ctx, book)) return kExitUsage;
  // Passing true turns the page's CR LF line ends into LF in UTF-8 output. CP932 output keeps
  // them.
  Emit(ctx, core::ReadPageText(*id, book), true);
  return kExitOk;
}

// The page record the page editor hands over: an empty line, the heading, the
// body lines. A line of the body holding "[#" would end the page early and
// leave the rest outside it, so such input is refused.
int Write(Context& ctx) {
  if (!WantWords(ctx, 3, 3, "write BOOK ID")) return kExitUsage;
  const fs::path book = ctx.words[1];
  const auto id = PageIdArg(ctx, ctx.words[2]);
  if (!id) return kExitUsage;
  // 0x1A in the heading would end the book there.
  if (id->find_first_of("]\r\n\x1A") != std::string::npos) {
    return Fail(ctx, kExitUsage, "identifier \"" + ctx.words[2] + "\" cannot stand in a heading");
  }
  if (!CheckBookFile(ctx, book)) return kExitUsage;

  // All of standard input is read into memory before any check runs on it.
  std::string input{std::istreambuf_iterator<char>(ctx.in), std::istreambuf_iterator<char>()};
  if (input.empty()) return Fail(ctx, kExitUsage, "no page text on standard input");
  // In CP932 mode the input bytes are taken as they are. firstBad counts bytes of the UTF-8 input.
  if (!ctx.cp932) {
    platform::Conversion c = platform::Utf8ToCp932(input);
    if (!c.ok) {
      return Fail(ctx, kExitUsage,
                  "standard input holds text CP932 cannot hold (at byte " +
                      std::to_string(c.firstBad) + "); the book is unchanged");
    }
    input = std::move(c.text);
  }
  // 0x1A ends a book: the pages after it would vanish from the book. A NUL
  // byte makes it binary data that no command reads again.
  if (const std::size_t bad = input.find_first_of(std::string_view("\x1A\0", 2));
      bad != std::string::npos) {
    return Fail(ctx, kExitUsage,
                std::string("standard input holds the byte ") +
                    (input[bad] == '\0' ? "0x00" : "0x1A") + " (at byte " + std::to_string(bad) +
                    "), which no book can hold; the book is unchanged");
  }
  // Lines of the input, with CR LF or LF ends.
  std::vector<std::string_view> lines;
  std::string_view rest = input;
  // For example "T\r\nb\n" gives "T" and "b", and "T\n\nb" gives "T", "", "b". A final LF adds no
  // empty line. The input is not empty, so lines[0] always exists below.
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 && platform::Contains(lines[i], "[#")) {
      return Fail(ctx, kExitUsage,
                  "line " + std::to_string(i + 1) +
                      " of the page holds \"[#\", which would end the page; the book is unchanged");
    }
    // In the book that CR would read as part of the line end and be lost.
    if (!lines[i].empty() && lines[i].back() == '\r') {
      return Fail(ctx, kExitUsage,
                  "line " + std::to_string(i + 1) +
                      " of the page ends in a CR that the book cannot keep; the book is unchanged");
    }
  }
  // Each body line ends in LF here, whatever line end it had on input.
  std::string page = core::BuildPageHeading(*id, lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) page.append(lines[i]).push_back('\n');

  // Saved is the only success. Every other result gives the failure status, and WriteFailed falls
  // through to the generic message after the switch.
  switch (core::ReplacePage(*id, book, page)) {
    case core::ReplaceResult::Saved:
      return kExitOk;
    case core::ReplaceResult::BookUnreadable:
      return Fail(ctx, kExitFindings, book.string() + ": cannot be read");
    case core::ReplaceResult::ReadOnly:
      return Fail(ctx, kExitFindings,
                  book.string() + ": is not writable for you; the book is unchanged");
    case core::ReplaceResult::WriteFailed:
      break;
  }
  return Fail(ctx, kExitFindings,
              book.string() + ": the page could not be saved; the book is unchanged");
}

// No book is involved. words[1] is the identifier and words[2] is the direction.
int Step(Context& ctx) {
  if (!WantWords(ctx, 3, 3, "step ID up|down")) return kExitUsage;
  const auto id = PageIdArg(ctx, ctx.words[1]);
  if (!id) return kExitUsage;
  const std::string& way = ctx.words[2];
  if (way != "up" && way != "down") {
    return Fail(ctx, kExitUsage, "step goes \"up\" or \"down\", not \"" + way + "\"");
  }
  Emit(ctx, core::StepPageId(*id, way == "up") + "\n");
  return kExitOk;
}

int Check(Context& ctx) {
  if (!WantWords(ctx, 2, 2, "check BOOK")) return kExitUsage;
  const fs::path book = ctx.words[1];
  if (!CheckBookFile(ctx, book)) return kExitUsage;
  std::ifstream in;
  if (!core::OpenBookForReading(book, in))
    return Fail(ctx, kExitFindings, book.string() + ": cannot be read");
  // The findings come in line order with NoContents first, so the report needs no sorting here.
  const auto findings = CheckBook(in);
  // A large book can have many thousand findings: one codec for all of them,
  // and identifiers of ASCII bytes, the same in UTF-8, are not converted.
  platform::Cp932Decoder decode;
  const auto shown = [&decode](std::string_view cp932) {
    // Bytes below 0x80 read the same in CP932 and UTF-8, so ASCII identifiers skip the decoder.
    const bool ascii = std::all_of(cp932.begin(), cp932.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? std::string(cp932) : decode(cp932).text;
  };
  constexpr std::size_t kReportBlock = std::size_t{64} << 10;
  std::string report;
  for (const auto& f : findings) {
    const std::string where = "line " + std::to_string(f.line) + ": ";
    switch (f.kind) {
      case Finding::Kind::MissingTarget:
        report += where + "link [" + shown(f.pageId) + "] names a page the book does not have\n";
        break;
      case Finding::Kind::HiddenHeading: {
        const std::string id = shown(f.pageId);
        report += where + "heading [#" + id + "] is never shown (page [#" + id +
                  "] starts at line " + std::to_string(f.otherLine) + ")\n";
        break;
      }
      case Finding::Kind::Unreached:
        report += where + "page [#" + shown(f.pageId) +
                  "] is not reached by any link from the contents page\n";
        break;
      case Finding::Kind::NoContents:
        report += "the book has no contents page [#]\n";
        break;
    }
    if (report.size() >= kReportBlock) {
      ctx.out << report;
      report.clear();
    }
  }
  ctx.out << report;
  // Any finding gives the findings status, even when the only one is NoContents.
  return findings.empty() ? kExitOk : kExitFindings;
}

int Search(Context& ctx) {
  // SIZE_MAX leaves the upper bound open: the command needs a book and at least one word.
  if (!WantWords(ctx, 3, SIZE_MAX, "search BOOK WORD...")) return kExitUsage;
  const fs::path book = ctx.words[1];
  std::vector<std::string> words;
  for (std::size_t i = 2; i < ctx.words.size(); ++i) {
    std::string typed = ctx.words[i];
    // In CP932 mode the argument bytes are taken as they are. Either way, one argument can split
    // into several words.
    if (!ctx.cp932) {
      auto converted = ArgToCp932(ctx, "word", typed);
      if (!converted) return kExitUsage;
      typed = std::move(*converted);
    }
    for (auto& w : core::SplitSearchWords(typed)) words.push_back(std::move(w));
  }
  const core::SearchMatcher matcher(words);
  // Checked before the book, so an empty word list is a usage error even when the book is bad.
  if (!matcher.HasWords()) return Fail(ctx, kExitUsage, "no words to search for");
  if (!CheckBookFile(ctx, book)) return kExitUsage;
  std::ifstream in;
  if (!core::OpenBookForReading(book, in))
    return Fail(ctx, kExitFindings, book.string() + ": cannot be read");

  // Lines are converted in large batches: one conversion per line would cost
  // more than the search.
  constexpr std::size_t kBatchBytes = 64 * 1024;
  std::string batch;
  bool found = false;
  // Hit fields are CP932 and are converted a batch at a time. The tab and LF separators are ASCII
  // and come through the conversion unchanged.
  const auto status = core::SearchBook(in, matcher, [&](core::SearchHit&& hit) {
    found = true;
    batch.append(hit.pageId).append("\t").append(hit.title).append("\t").append(hit.excerpt);
    batch.push_back('\n');
    if (batch.size() >= kBatchBytes) {
      Emit(ctx, batch);
      batch.clear();
    }
  });
  // The last partial batch goes out before the status check, so hits read before a read error are
  // still printed.
  Emit(ctx, batch);
  if (status == core::SearchStatus::ReadError) {
    return Fail(ctx, kExitFindings, book.string() + ": could not be read to its end");
  }
  // No page matched: the findings status, as the help text states.
  return found ? kExitOk : kExitFindings;
}

// from_chars takes no leading '+' or spaces and fails outside the int32 range. A leftover
// character fails the ptr check, so "12x" is refused and "-5" gives -5.
std::optional<std::int32_t> ParseInt(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
  return value;
}

int Ini(Context& ctx) {
  const std::string usage =
      "ini get|getint FILE SECTION KEY [DEFAULT] | ini set FILE SECTION KEY VALUE";
  // words[0] is "ini" and words[1] is the action.
  if (ctx.words.size() < 2) return Fail(ctx, kExitUsage, "usage: brisca-book " + usage);
  const std::string& action = ctx.words[1];
  const bool set = action == "set";
  if (action != "get" && action != "getint" && !set) {
    return Fail(ctx, kExitUsage, "ini knows get, getint and set, not \"" + action + "\"");
  }
  // set needs exactly 6 words (ini set FILE SECTION KEY VALUE). get and getint take 5, or 6 with a
  // default.
  if (!WantWords(ctx, set ? 6 : 5, 6, usage)) return kExitUsage;
  const fs::path file = ctx.words[2];
  std::error_code ec;
  // A missing file passes these checks and goes on to the profile functions.
  const auto status = fs::status(file, ec);
  if (fs::is_directory(status)) return Fail(ctx, kExitFindings, file.string() + ": is a folder");
  // A FIFO or a device would block or never end; a missing file is fine.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    return Fail(ctx, kExitFindings, file.string() + ": is not a regular file");
  }
  // When file_size fails, ec stays set and the size limit is not checked.
  const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(file, ec) : 0;
  if (!ec && size > platform::kMaxProfileFileBytes) {
    return Fail(ctx, kExitFindings,
                file.string() + ": is larger than " +
                    std::to_string(platform::kMaxProfileFileBytes >> 20) +
                    " MiB, too large for a settings file");
  }
  const auto section = ArgToCp932(ctx, "section", ctx.words[3]);
  // The key is converted only when the section converted, so at most one conversion error is
  // printed.
  const auto key = section ? ArgToCp932(ctx, "key", ctx.words[4]) : std::nullopt;
  if (!key) return kExitUsage;
  // The default for get and getint, or the value for set. It is empty when absent.
  const std::string last = ctx.words.size() == 6 ? ctx.words[5] : std::string();

  if (action == "getint") {
    std::int32_t def = 0;
    // A default such as "-1" arrives here as a word because of the negative-number rule in
    // ParseOptions.
    if (ctx.words.size() == 6) {
      const auto parsed = ParseInt(last);
      if (!parsed) return Fail(ctx, kExitUsage, "default \"" + last + "\" is not a whole number");
      def = *parsed;
    }
    // The engine answers as Windows does, with an unsigned number; the viewer
    // takes it as a signed one, and so does this output.
    const auto value =
        static_cast<std::int32_t>(platform::ReadProfileInt(file, *section, *key, def));
    ctx.out << value << '\n';
    return kExitOk;
  }
  // For get, this converts the default. getint has already returned above.
  const auto value = ArgToCp932(ctx, "value", last);
  if (!value) return kExitUsage;
  if (set) {
    if (!platform::WriteProfileString(file, *section, *key, *value)) {
      return Fail(ctx, kExitFindings, file.string() + ": could not be written; it is unchanged");
    }
    return kExitOk;
  }
  // The LF is appended to the CP932 text before Emit converts it.
  Emit(ctx, platform::ReadProfileString(file, *section, *key, *value) + "\n");
  return kExitOk;
}

// Takes the options out of the arguments; the rest are the command's words.
std::optional<int> ParseOptions(Context& ctx, const std::vector<std::string>& args) {
  // Options may stand anywhere among the words. After "--" every argument is a word.
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A negative number (an ini default) is a word, not an option.
    const bool negativeNumber = arg.size() >= 2 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
    if (optionsEnd || arg.size() < 2 || arg[0] != '-' || negativeNumber) {
      ctx.words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      ctx.out << kHelp;
      return kExitOk;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // "--size=3" and "--size 3" both work. "--encoding=" gives an empty value, which the encoding
    // check then refuses.
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (name != "--encoding" && name != "--size") {
      return Fail(ctx, kExitUsage, "unknown option \"" + arg + "\" (see brisca-book --help)");
    }
    if (!value) {
      if (i + 1 >= args.size()) return Fail(ctx, kExitUsage, name + " needs a value");
      // The next argument is taken even when it starts with "-": "--size --help" reads "--help" as
      // the size and fails.
      value = args[++i];
    }
    if (name == "--encoding") {
      if (*value == "cp932" || *value == "CP932") {
        ctx.cp932 = true;
      } else if (*value == "utf-8" || *value == "UTF-8" || *value == "utf8") {
        ctx.cp932 = false;
      } else {
        return Fail(ctx, kExitUsage, "encoding is utf-8 or cp932, not \"" + *value + "\"");
      }
    } else {
      const auto size = ParseInt(*value);
      if (!size || *size < 0 || *size > kMaxTextSize) {
        return Fail(ctx, kExitUsage,
                    "--size takes a text size step from 0 to " + std::to_string(kMaxTextSize) +
                        ", not \"" + *value + "\"");
      }
      ctx.size = *size;
    }
  }
  // nullopt means go on to the command; a value means stop with that status.
  return std::nullopt;
}

}  // namespace

int RunBriscaBook(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  Context ctx{in, out, err};
  // export has options of its own.
  if (!args.empty() && args[0] == "export") {
    return RunExport(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  }
  // --help ends the run here, before any command word is required.
  if (const auto done = ParseOptions(ctx, args)) return *done;
  if (ctx.words.empty()) {
    return Fail(ctx, kExitUsage, "no command given (see brisca-book --help)");
  }
  const std::string& command = ctx.words[0];
  // --size is refused before dispatch, so no other command runs when it is present.
  if (ctx.size && command != "show") {
    return Fail(ctx, kExitUsage, "--size belongs to show only");
  }
  if (command == "pages") return Pages(ctx);
  if (command == "show") return Show(ctx);
  if (command == "read") return Read(ctx);
  if (command == "write") return Write(ctx);
  if (command == "step") return Step(ctx);
  if (command == "check") return Check(ctx);
  if (command == "search") return Search(ctx);
  if (command == "ini") return Ini(ctx);
  return Fail(ctx, kExitUsage, "unknown command \"" + command + "\" (see brisca-book --help)");
}

}  // namespace brisca::cli
