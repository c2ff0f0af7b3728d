#pragma once

// Generated guide books for the benchmarks: CP932 pages of Japanese
// guide-book words, with bold lines and link lines, of a given size.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/cp932.h"

namespace brisca::bench {

namespace fs = std::filesystem;

inline constexpr std::size_t kMegabyte = std::size_t{1} << 20;
inline constexpr std::size_t kLinesPerPage = 24;

struct GeneratedBook {
  std::size_t megabytes = 0;
  fs::path path;
  std::string lastId;
  std::string middleId;
};

// Japanese guide-book words; many hold a second byte 0x5B, 0x5C or 0x5D
// (ー ソ 表 能 ゾ 従 十 予 申 構 ...), the bytes a careless search takes for markers.
inline const char* const kWords[] = {
    "データ",
    "ソーダ",
    "時刻表",
    "能舞台",
    "ゾーン",
    "従業員",
    "十月",
    "予約",
    "申し込み",
    "構内",
    "港",
    "灯台",
    "市場",
    "朝市",
    "坂道",
    "旧市街",
    "フェリー",
    "バス",
    "レンタサイクル",
    "ホテル",
    "民宿",
    "夕日",
    "神社",
    "祭り",
    "海岸",
    "おみやげ",
    "ミルテ",
    "の",
    "は",
    "を",
    "に",
    "が",
    "で",
    "と",
    "から",
    "まで",
    "、",
    "です",
    "ます",
    "見えます",
    "あります",
    "できます",
    "サービス",
    "メニュー",
    "コーヒー",
};

inline std::vector<std::string> Cp932Words() {
  std::vector<std::string> words;
  for (const char* w : kWords) words.push_back(platform::Utf8ToCp932(w).text);
  return words;
}

inline GeneratedBook Generate(const fs::path& folder, std::size_t megabytes) {
  static const std::vector<std::string> words = Cp932Words();
  const std::string period = platform::Utf8ToCp932("。").text;
  std::mt19937 random(static_cast<unsigned>(megabytes));
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
  std::uniform_int_distribution<int> lineWords(12, 30);

  GeneratedBook book;
  book.megabytes = megabytes;
  book.path = folder / ("book" + std::to_string(megabytes) + ".txt");
  std::string text;
  text.reserve(megabytes * kMegabyte + 4096);
  text += "[#]" + platform::Utf8ToCp932("目次").text + "\r\n";
  std::size_t page = 0;
  while (text.size() < megabytes * kMegabyte) {
    ++page;
    text += "[#" + std::to_string(page) + "]";
    for (int i = 0; i < 3; ++i) text += words[pick(random)];
    text += "\r\n";
    for (std::size_t line = 0; line < kLinesPerPage; ++line) {
      if (line % 8 == 7) {
        text += "[" + std::to_string(page + line) + "]" + words[pick(random)] + words[pick(random)];
      } else {
        if (line % 5 == 0) text += "<b>";
        const int n = lineWords(random);
        for (int i = 0; i < n; ++i) text += words[pick(random)];
        text += period;
        if (line % 5 == 0) text += "</b>";
      }
      text += "\r\n";
    }
  }
  std::ofstream(book.path, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  book.lastId = std::to_string(page);
  book.middleId = std::to_string(page / 2);
  return book;
}

}  // namespace brisca::bench
