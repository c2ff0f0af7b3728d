// The text helpers whose output lands inside HTML and script files.

#include "publish/site_text.h"

#include <gtest/gtest.h>

namespace brisca::publish {
namespace {

// One input for a helper and the exact string it must return.
struct TextCase {
  std::string_view in;
  std::string_view out;
};

TEST(JsString, EscapesWhatWouldEndOrBreakALiteral) {
  const TextCase cases[] = {
      {"", "\"\""},
      {"港と灯台", "\"港と灯台\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\nnext\r\t", "\"line\\nnext\\u000d\\u0009\""},
      {"</script>", "\"\\u003c/script>\""},
      {"\xE2\x80\xA8|\xE2\x80\xA9|\xE2\x80\xA6", "\"\\u2028|\\u2029|\xE2\x80\xA6\""},
      {"end\xE2\x80", "\"end\xE2\x80\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsString(c.in), c.out) << c.in;
}

// Only whole tags are dropped. A '<' before a space, or with no closing '>', stays, and a '>'
// inside a quoted attribute value does not end the tag.
TEST(StripTags, KeepsTheTextBetweenTags) {
  const TextCase cases[] = {
      {"ソフト<b>表</b>示", "ソフト表示"},
      {"<font color=red>赤</font>", "赤"},
      {"a < b", "a < b"},
      {"<a href=\"x>y\">z</a>", "z"},
      {"a <b", "a <b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripTags(c.in), c.out) << c.in;
}

TEST(EscapeHtml, EscapesMarkupCharacters) {
  EXPECT_EQ(EscapeHtml("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
}

}  // namespace
}  // namespace brisca::publish
