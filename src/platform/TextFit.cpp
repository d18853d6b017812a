/*
 * Breaks a label's text into lines and looks for the first size, going down from the asked one, at
 * which they fit the box. FitText splits the text at its authored breaks, then at each size wraps
 * the lines if asked, measures the block and compares it with the box. Widths and line heights
 * come from the caller's TextMeasure, so a result holds for that measure alone.
 */
#include "platform/TextFit.h"

#include "platform/GameObject.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

size_t CodePoints(std::string_view s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte é counts as
  // one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Two breaks give three lines, and empty text gives one empty line, so the block is at least one
// line high.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    lines.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Greedy breaking at blanks: as many words on a line as fit `width`; a word wider than
// the box stands on a line of its own (shrinking deals with it).
void WrapLine(const std::string& line, float width, float px, const TextMeasure& m, std::vector<std::string>& out) {
  std::string current, word;
  auto flush = [&] {
    // Empty between two blanks: a run of blanks shrinks to the single one the join puts back.
    if (word.empty()) return;
    const std::string joined = current.empty() ? word : current + " " + word;
    if (!current.empty() && m.Width(joined, px) > width) {
      out.push_back(current);
      current = word;
    } else {
      current = joined;
    }
    word.clear();
  };
  for (char c : line) {
    if (c == ' ') flush();
    else word += c;
  }
  flush();
  // Pushed even when empty, so that a blank authored line keeps its height.
  out.push_back(current);
}

FittedText Measure(std::vector<std::string> lines, float px, const TextMeasure& m) {
  FittedText f;
  f.px = px;
  for (const std::string& l : lines) f.width = std::max(f.width, m.Width(l, px));
  f.height = float(lines.size()) * m.LineHeight(px);
  f.lines = std::move(lines);
  return f;
}

}  // namespace

float EstimatedTextMeasure::Width(std::string_view line, float px) const { return 0.6f * px * float(CodePoints(line)); }
float EstimatedTextMeasure::LineHeight(float px) const { return 1.17f * px; }

std::string FittedText::Joined() const {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
  return s;
}

FittedText FitText(std::string_view text, float px, Vector2 boxPx, TextFit fit, float minScale,
                   const TextMeasure& measure) {
  const std::vector<std::string> authored = SplitLines(text);
  if (fit == TextFit::None || px <= 0) return Measure(authored, px, measure);
  // 20 px with a minScale of 0.5 gives a floor of 10 px. For px below 1 the floor lies above it,
  // and the loop ends after one pass at px itself.
  const float floorPx = std::max(1.f, px * std::clamp(minScale, 0.f, 1.f));
  auto inBox = [&](const FittedText& f) {
    return (boxPx.x <= 0 || f.width <= boxPx.x + 0.5f) && (boxPx.y <= 0 || f.height <= boxPx.y + 0.5f);
  };
  float size = px;
  while (true) {
    std::vector<std::string> lines;
    // Wrapped afresh at every size, since smaller text gets more words on a line.
    if (fit == TextFit::Wrap && boxPx.x > 0)
      for (const std::string& l : authored) WrapLine(l, boxPx.x, size, measure, lines);
    else
      lines = authored;
    FittedText f = Measure(std::move(lines), size, measure);
    if (inBox(f)) return f;
    if (size <= floorPx) {
      f.fits = false;
      return f;
    }
    size = std::max(floorPx, size * 0.96f);
  }
}

std::string ObjectPath(const GameObject& go) {
  std::string path = go.name;
  for (Transform* p = go.transform().parent(); p; p = p->parent()) path = p->gameObject().name + "/" + path;
  return path;
}

}  // namespace platform
