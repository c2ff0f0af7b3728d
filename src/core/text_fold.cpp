#include "core/text_fold.h"

namespace brisca::core {

namespace fold_detail {
const WideKana kWideKana[0xE0 - 0xA1] = {
    {0x81, 0x42, 0, 0},        // ｡ 。
    {0x81, 0x75, 0, 0},        // ｢ 「
    {0x81, 0x76, 0, 0},        // ｣ 」
    {0x81, 0x41, 0, 0},        // ､ 、
    {0x81, 0x45, 0, 0},        // ･ ・
    {0x83, 0x92, 0, 0},        // ｦ ヲ
    {0x83, 0x40, 0, 0},        // ｧ ァ
    {0x83, 0x42, 0, 0},        // ｨ ィ
    {0x83, 0x44, 0, 0},        // ｩ ゥ
    {0x83, 0x46, 0, 0},        // ｪ ェ
    {0x83, 0x48, 0, 0},        // ｫ ォ
    {0x83, 0x83, 0, 0},        // ｬ ャ
    {0x83, 0x85, 0, 0},        // ｭ ュ
    {0x83, 0x87, 0, 0},        // ｮ ョ
    {0x83, 0x62, 0, 0},        // ｯ ッ
    {0x81, 0x5B, 0, 0},        // ｰ ー
    {0x83, 0x41, 0, 0},        // ｱ ア
    {0x83, 0x43, 0, 0},        // ｲ イ
    {0x83, 0x45, 0x94, 0},     // ｳ ウヴ
    {0x83, 0x47, 0, 0},        // ｴ エ
    {0x83, 0x49, 0, 0},        // ｵ オ
    {0x83, 0x4A, 0x4B, 0},     // ｶ カガ
    {0x83, 0x4C, 0x4D, 0},     // ｷ キギ
    {0x83, 0x4E, 0x4F, 0},     // ｸ クグ
    {0x83, 0x50, 0x51, 0},     // ｹ ケゲ
    {0x83, 0x52, 0x53, 0},     // ｺ コゴ
    {0x83, 0x54, 0x55, 0},     // ｻ サザ
    {0x83, 0x56, 0x57, 0},     // ｼ シジ
    {0x83, 0x58, 0x59, 0},     // ｽ スズ
    {0x83, 0x5A, 0x5B, 0},     // ｾ セゼ
    {0x83, 0x5C, 0x5D, 0},     // ｿ ソゾ
    {0x83, 0x5E, 0x5F, 0},     // ﾀ タダ
    {0x83, 0x60, 0x61, 0},     // ﾁ チヂ
    {0x83, 0x63, 0x64, 0},     // ﾂ ツヅ
    {0x83, 0x65, 0x66, 0},     // ﾃ テデ
    {0x83, 0x67, 0x68, 0},     // ﾄ トド
    {0x83, 0x69, 0, 0},        // ﾅ ナ
    {0x83, 0x6A, 0, 0},        // ﾆ ニ
    {0x83, 0x6B, 0, 0},        // ﾇ ヌ
    {0x83, 0x6C, 0, 0},        // ﾈ ネ
    {0x83, 0x6D, 0, 0},        // ﾉ ノ
    {0x83, 0x6E, 0x6F, 0x70},  // ﾊ ハバパ
    {0x83, 0x71, 0x72, 0x73},  // ﾋ ヒビピ
    {0x83, 0x74, 0x75, 0x76},  // ﾌ フブプ
    {0x83, 0x77, 0x78, 0x79},  // ﾍ ヘベペ
    {0x83, 0x7A, 0x7B, 0x7C},  // ﾎ ホボポ
    {0x83, 0x7D, 0, 0},        // ﾏ マ
    {0x83, 0x7E, 0, 0},        // ﾐ ミ
    {0x83, 0x80, 0, 0},        // ﾑ ム
    {0x83, 0x81, 0, 0},        // ﾒ メ
    {0x83, 0x82, 0, 0},        // ﾓ モ
    {0x83, 0x84, 0, 0},        // ﾔ ヤ
    {0x83, 0x86, 0, 0},        // ﾕ ユ
    {0x83, 0x88, 0, 0},        // ﾖ ヨ
    {0x83, 0x89, 0, 0},        // ﾗ ラ
    {0x83, 0x8A, 0, 0},        // ﾘ リ
    {0x83, 0x8B, 0, 0},        // ﾙ ル
    {0x83, 0x8C, 0, 0},        // ﾚ レ
    {0x83, 0x8D, 0, 0},        // ﾛ ロ
    {0x83, 0x8F, 0, 0},        // ﾜ ワ
    {0x83, 0x93, 0, 0},        // ﾝ ン
    {0x81, 0x4A, 0, 0},        // ﾞ ゛
    {0x81, 0x4B, 0, 0},        // ﾟ ゜
};
}  // namespace fold_detail

void AppendFolded(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + 2 * text.size());
  char* o = out.data() + start;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const FoldedChar f = FoldCharAt(p, end);
    o[0] = static_cast<char>(f.bytes[0]);
    o[1] = static_cast<char>(f.bytes[1]);
    o += f.size;
    p += f.consumed;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

}  // namespace brisca::core
