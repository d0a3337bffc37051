/*
 * Checks EscapeHtml against a table of inputs and expected outputs, covering markup characters,
 * text that is already escaped, valid multi-byte characters, control bytes and malformed UTF-8. A
 * malformed sequence is expected to yield one U+FFFD for each of its bytes, not one for the whole.
 */
#include "web/html.h"

#include <gtest/gtest.h>

namespace Redirar::Server::Web {
namespace {

TEST(EscapeHtml, MakesOutsideTextInertAndValidUtf8) {
  const std::string bad = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"Ana", "Ana"},
      {R"(<script>alert("x")</script>)", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
      {"Tom & Jerry's", "Tom &amp; Jerry&#39;s"},
      {"&lt;", "&amp;lt;"},
      {"Zo\xC3\xAB \xF0\x9F\x8F\x8E", "Zo\xC3\xAB \xF0\x9F\x8F\x8E"},
      {"a\tb\nc", "a\tb\nc"},
      {std::string("a\0b", 3), "a" + bad + "b"},
      {"\x1B[31m", bad + "[31m"},
      {"cut \xC3", "cut " + bad},
      {"\xC0\xAF", bad + bad},              // overlong '/'
      {"\xED\xA0\x80", bad + bad + bad},    // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeHtml(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace Redirar::Server::Web
