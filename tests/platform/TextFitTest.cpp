// Fitting a text into its box with a measure of known widths: half an em a character and
// a line an em tall, so every width below can be worked out by hand.
#include "platform/TextFit.h"

#include <gtest/gtest.h>

namespace {

using platform::FitText;
using platform::TextFit;

struct HalfEm : platform::TextMeasure {
  float Width(std::string_view line, float px) const override { return 0.5f * px * float(line.size()); }
  float LineHeight(float px) const override { return px; }
};

struct Case {
  const char* name;
  const char* text;
  float px;
  platform::Vector2 box;
  TextFit fit;
  std::vector<std::string> lines;
  float minPx, maxPx;  // the size it ends at
  bool fits;
};

TEST(TextFit, ShrinksOrWrapsDownToItsFloor) {
  const Case cases[] = {
      // 10 characters at 20 px are 100 wide.
      {"fits as it is", "abcdefghij", 20, {100, 20}, TextFit::Shrink, {"abcdefghij"}, 20, 20, true},
      {"a pixel too wide shrinks a step", "abcdefghij", 20, {99, 20}, TextFit::Shrink, {"abcdefghij"}, 19, 19.9f, true},
      {"shrinks until it fits", "abcdefghij", 20, {90, 20}, TextFit::Shrink, {"abcdefghij"}, 17, 18, true},
      // 0.6 of 20 is 12 px: 60 wide, still too wide for 50.
      {"stops at the floor", "abcdefghij", 20, {50, 20}, TextFit::Shrink, {"abcdefghij"}, 12, 12, false},
      {"a box of no height limits only the width", "abcdefghij", 20, {100, 0}, TextFit::Shrink, {"abcdefghij"}, 20, 20, true},
      {"too tall shrinks too", "abc", 20, {100, 15}, TextFit::Shrink, {"abc"}, 14, 15.1f, true},
      // "aaaa bbbb" is 45 wide at 10 px: each word on its own line, 30 tall.
      {"wraps at blanks", "aaaa bbbb cccc", 10, {40, 35}, TextFit::Wrap, {"aaaa", "bbbb", "cccc"}, 10, 10, true},
      {"wraps, then shrinks until two words share a line", "aaaa bbbb cccc", 10, {40, 25}, TextFit::Wrap,
       {"aaaa bbbb", "cccc"}, 8, 8.9f, true},
      {"keeps authored breaks", "ab\ncd", 20, {100, 40}, TextFit::Wrap, {"ab", "cd"}, 20, 20, true},
      {"without a fit nothing changes", "abcdefghij", 20, {10, 5}, TextFit::None, {"abcdefghij"}, 20, 20, true},
      {"a word wider than the box stands alone and shrinks", "tagesbelohnung x", 10, {50, 30}, TextFit::Wrap,
       {"tagesbelohnung", "x"}, 6, 7.3f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::FittedText f = FitText(c.text, c.px, c.box, c.fit, 0.6f, HalfEm{});
    EXPECT_EQ(f.lines, c.lines);
    EXPECT_GE(f.px, c.minPx);
    EXPECT_LE(f.px, c.maxPx);
    EXPECT_EQ(f.fits, c.fits);
    if (c.fits && c.fit != TextFit::None) {
      EXPECT_LE(f.width, c.box.x + 0.5f);
      if (c.box.y > 0) EXPECT_LE(f.height, c.box.y + 0.5f);
    }
  }
}

TEST(TextFit, TheEstimateCountsCharactersNotBytes) {
  const platform::EstimatedTextMeasure m;
  // "ß" is two bytes and one character.
  EXPECT_FLOAT_EQ(m.Width("Schließen", 10), m.Width("Schliessn", 10));
}

}  // namespace
