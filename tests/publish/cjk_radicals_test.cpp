// Text taken out of a PDF names the ideographs a page shows, not radicals
// that share their glyphs.

#include "publish/cjk_radicals.h"

#include <gtest/gtest.h>

namespace brisca::publish {
namespace {

TEST(UnifiedIdeograph, MapsRadicalsAndNothingElse) {
  EXPECT_EQ(UnifiedIdeograph(U'\u2F6C'), U'\u76EE');  // ⽬ 目
  EXPECT_EQ(UnifiedIdeograph(U'\u2EA0'), U'\u6C11');  // ⺠ 民
  EXPECT_EQ(UnifiedIdeograph(U'\u2F3E'), U'\u6238');  // ⼾ 戸, as the Japanese font draws it
  EXPECT_EQ(UnifiedIdeograph(U'\u76EE'), std::nullopt);
  EXPECT_EQ(UnifiedIdeograph(U'A'), std::nullopt);
}

TEST(MapRadicalsToIdeographs, ReplacesCharacterCodesOnlyAndKeepsTheLength) {
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
      "2 beginbfchar\n<2F6C> <2F6C>\n<0003> <2EA0>\nendbfchar\n"
      "3 beginbfrange\n<0001> <0003> [<0030> <2F6C> <3042>]\n<0007> <0007> <2EC4>\n"
      "<0008> <0009> <2F00>\nendbfrange\n";
  const auto fixed = MapRadicalsToIdeographs(cmap);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(*fixed,
            "/CIDInit /ProcSet findresource begin\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
            "2 beginbfchar\n<2F6C> <76EE>\n<0003> <6C11>\nendbfchar\n"
            "3 beginbfrange\n<0001> <0003> [<0030> <76EE> <3042>]\n<0007> <0007> <897F>\n"
            "<0008> <0009> <2F00>\nendbfrange\n");
  EXPECT_EQ(MapRadicalsToIdeographs("1 beginbfchar\n<0001> <76EE>\nendbfchar\n"), std::nullopt);
}

}  // namespace
}  // namespace brisca::publish
