#include "core/book_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/book.h"

namespace brisca::core {
namespace {

std::vector<std::string> LinesOf(std::string_view bytes, std::size_t chunk) {
  std::istringstream in{std::string(bytes)};
  BookReader reader(in, chunk);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  return lines;
}

struct LineCase {
  std::string_view bytes;
  std::vector<std::string> lines;
};

const LineCase kLineCases[] = {
    {"", {}},
    {"a\r\nb\r\n", {"a", "b"}},
    {"a\nb", {"a", "b"}},
    {"\r\n\r\n", {"", ""}},
    // Only the CR right before LF belongs to the line end.
    {"a\rb\r\r\nc\r", {"a\rb\r", "c\r"}},
    // 0x1A ends the book, also in the middle of a line.
    {"one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
    {"one\r\n\x1A\r\nthree", {"one"}},
    {"a line that is longer than any chunk used below, by far\r\nshort\r\n",
     {"a line that is longer than any chunk used below, by far", "short"}},
    {"\x81\x5B\r\n\x83\x5C\n", {"\x81\x5B", "\x83\x5C"}},
    // A last line without LF that fills the buffer exactly: the buffer grows
    // and then the book ends, and the line must come from the grown buffer.
    {"0123456789abcdef", {"0123456789abcdef"}},
    {"x\n0123456789abcdef", {"x", "0123456789abcdef"}},
    {"0123456789abcdef0123456789abcdef", {"0123456789abcdef0123456789abcdef"}},
};

TEST(BookReader, SplitsLinesAsTheBookRulesSayWhateverTheChunkSize) {
  for (const auto& c : kLineCases) {
    for (std::size_t chunk : {16, 17, 64, 4096}) {
      EXPECT_EQ(LinesOf(c.bytes, chunk), c.lines) << c.bytes << " chunk " << chunk;
    }
  }
}

TEST(BookReader, LastLineOfABufferSizeIsReadFromTheGrownBuffer) {
  // 256 KiB and 512 KiB: the default buffer and its first growth.
  for (std::size_t size : {BookReader::kChunkBytes, 2 * BookReader::kChunkBytes}) {
    std::string book = "[#]\r\n";
    book += std::string(size, 'a');
    std::istringstream in(book.substr(5));
    BookReader reader(in);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line)) << size;
    EXPECT_EQ(line.size(), size);
    EXPECT_EQ(line.find_first_not_of('a'), std::string_view::npos);
    EXPECT_FALSE(reader.Next(line));
    EXPECT_FALSE(reader.ReadError());
  }
}

TEST(BookReader, LineLongerThanItTakesEndsTheBookAsAnError) {
  const std::string book = "one\r\ntwo\r\n" + std::string(100, 'x') + "\r\nfour\r\n";
  for (std::size_t chunk : {16, 64}) {
    std::istringstream in(book);
    BookReader reader(in, chunk, 64);
    std::string_view line;
    std::vector<std::string> lines;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"})) << chunk;
    EXPECT_TRUE(reader.ReadError());
    EXPECT_EQ(reader.LongLineOffset(), 10u);
  }
  // The same for the skipping and the copying reads.
  std::istringstream in(book);
  BookReader skipping(in, 16, 64);
  std::string_view line;
  EXPECT_FALSE(skipping.NextContaining("four", line));
  EXPECT_EQ(skipping.LongLineOffset(), 10u);
  std::istringstream again(book);
  BookReader copying(again, 16, 64);
  std::string_view run;
  while (copying.NextRunWithout("[#", run)) {
  }
  EXPECT_FALSE(copying.Next(line));
  EXPECT_EQ(copying.LongLineOffset(), 10u);
}

TEST(FindLongLine, NamesTheFirstLineTheReaderDoesNotTake) {
  struct Case {
    std::string bytes;
    std::optional<std::uint64_t> line;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"short\r\n" + std::string(63, 'x') + "\n", std::nullopt},
      {"short\r\n" + std::string(64, 'x') + "\n", 2},
      {"a\nb\nc\n" + std::string(63, 'x'), std::nullopt},
      {"a\nb\nc\n" + std::string(64, 'x'), 4},
      // What follows 0x1A is no part of the book.
      {"a\x1A" + std::string(200, 'x'), std::nullopt},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    EXPECT_EQ(FindLongLine(in, 64), c.line) << c.bytes;
    // It agrees with the reader.
    std::istringstream again(c.bytes);
    BookReader reader(again, 16, 64);
    std::string_view line;
    while (reader.Next(line)) {
    }
    EXPECT_EQ(reader.LongLineOffset().has_value(), c.line.has_value()) << c.bytes;
  }
}

TEST(FindLongLine, ALimitAboveTheChunkIsFoundAcrossChunks) {
  // Lines longer than a chunk, so only the bytes around the chunks' line
  // ends decide; the line's number still comes out right.
  const std::size_t limit = BookReader::kChunkBytes + 1000;
  const std::string shortLines = "a\r\nb\r\n";
  struct Case {
    std::string bytes;
    std::optional<std::uint64_t> line;
  };
  const Case cases[] = {
      {shortLines + std::string(limit - 1, 'x') + "\nc\n", std::nullopt},
      {shortLines + std::string(limit, 'x') + "\nc\n", 3},
      {shortLines + std::string(limit, 'x'), 3},
      {std::string(limit - 1, 'x') + "\n" + std::string(limit, 'y'), 2},
      {std::string(limit / 2, 'x') + "\x1A" + std::string(limit, 'y'), std::nullopt},
      {std::string(3 * BookReader::kChunkBytes, '\n'), std::nullopt},
      // Only the start of each stretch of half the limit is looked at: a long
      // line is found wherever it starts, and lines just short of the limit
      // that leave a stretch without LF are not taken for long ones.
      {std::string(limit / 3, 'x') + "\n" + std::string(limit, 'y') + "\n", 2},
      {"\n" + std::string(limit - 1, 'x') + "\n" + std::string(limit - 1, 'y') + "\n" +
           std::string(limit - 1, 'z'),
       std::nullopt},
      {"\n" + std::string(limit - 1, 'x') + "\n" + std::string(limit - 1, 'y') + "\n" +
           std::string(limit, 'z'),
       4},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    EXPECT_EQ(FindLongLine(in, limit), c.line) << c.bytes.size();
  }
}

TEST(BookReader, ReadBookLineAgreesWithTheChunkedReader) {
  for (const auto& c : kLineCases) {
    std::istringstream in{std::string(c.bytes)};
    std::vector<std::string> lines;
    std::string line;
    while (ReadBookLine(in, line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }
}

TEST(BookReader, NextContainingSkipsToTheWholeLineHoldingTheMarker) {
  std::string book;
  for (int i = 0; i < 40; ++i) book += "filler line " + std::to_string(i) + "\r\n";
  book += "#7] no bracket\r\n[ #7]\r\n[#7 ]\r\n[#\r\n";
  book += "before [#7] after\r\nnext\r\n##[#7]#";
  for (std::size_t chunk : {16, 23, 4096}) {
    std::istringstream in(book);
    BookReader reader(in, chunk);
    std::string_view line;
    ASSERT_TRUE(reader.NextContaining("[#7]", line)) << chunk;
    EXPECT_EQ(line, "before [#7] after");
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "next");
    ASSERT_TRUE(reader.NextContaining("[#7]", line));
    EXPECT_EQ(line, "##[#7]#");
    EXPECT_FALSE(reader.NextContaining("[#7]", line));
  }
}

// Lines as a copy sees them: blocks of lines without the marker, and single
// lines from Next where the marker is.
std::vector<std::string> LinesByRuns(std::string_view bytes, std::size_t chunk,
                                     std::string_view marker) {
  std::istringstream in{std::string(bytes)};
  BookReader reader(in, chunk);
  std::vector<std::string> lines;
  std::string_view run;
  std::string_view line;
  for (;;) {
    while (reader.NextRunWithout(marker, run)) {
      EXPECT_EQ(run.back(), '\n');
      EXPECT_EQ(run.find(marker), std::string_view::npos);
      for (std::size_t start = 0; start < run.size();) {
        std::size_t end = run.find('\n', start);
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

TEST(BookReader, RunsWithoutTheMarkerHoldTheSameLines) {
  std::string mixed;
  for (int i = 0; i < 30; ++i) {
    mixed += (i % 7 == 3 ? "[#1]heading " : "plain ") + std::to_string(i) + (i % 2 ? "\n" : "\r\n");
  }
  std::vector<std::string_view> books{mixed, "x[#1]", "[#1]\r\n[#1]\r\n", "a\r\nb"};
  for (const auto& c : kLineCases) books.push_back(c.bytes);
  for (const auto bytes : books) {
    for (std::size_t chunk : {16, 19, 4096}) {
      EXPECT_EQ(LinesByRuns(bytes, chunk, "[#1]"), LinesOf(bytes, chunk)) << bytes << " " << chunk;
    }
  }
}

struct BlockCase {
  std::string_view name;
  std::string_view bytes;
  std::vector<std::string> blocks;
};

const BlockCase kBlockCases[] = {
    {"empty book", "", {}},
    {"text before the first heading is a block of its own",
     "pre\r\n[#1]a\r\nb\r\n[#2]c\r\n",
     {"pre\r\n", "[#1]a\r\nb\r\n", "[#2]c\r\n"}},
    {"a heading right after a heading", "[#1]a\r\n[#2]b", {"[#1]a\r\n", "[#2]b"}},
    {"the last line without a line end is a heading",
     "[#1]a\r\nb\r\n[#2]c",
     {"[#1]a\r\nb\r\n", "[#2]c"}},
    // "ー#" holds the bytes "[#" but no marker on a character boundary.
    {"a second byte is no marker",
     "[#1]a\r\n\x81[#x\r\n\x81[#[#2]\r\n",
     {"[#1]a\r\n\x81[#x\r\n", "\x81[#[#2]\r\n"}},
    {"0x1A ends the last block", "[#1]a\r\nb\x1A[#2]\r\n", {"[#1]a\r\nb"}},
    {"a block far longer than the chunk",
     "[#1]a\r\nline one of a long body\r\nline two of a long body\r\n[#2]\r\n",
     {"[#1]a\r\nline one of a long body\r\nline two of a long body\r\n", "[#2]\r\n"}},
};

TEST(BookReader, BlocksRunFromHeadingToHeadingWhateverTheChunkSize) {
  for (const auto& c : kBlockCases) {
    for (const std::size_t chunk : {16, 17, 23, 64, 4096}) {
      std::istringstream in{std::string(c.bytes)};
      BookReader reader(in, chunk);
      std::vector<std::string> blocks;
      std::string_view block;
      while (reader.NextBlock("[#", block)) blocks.emplace_back(block);
      EXPECT_EQ(blocks, c.blocks) << c.name << ", chunk " << chunk;
    }
  }
}

}  // namespace
}  // namespace brisca::core
