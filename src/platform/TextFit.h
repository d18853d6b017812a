#pragma once
// Fitting a label's text into its box, and the record of the texts a frame drew.
//
// A TextLabel with a box (TextLabel::box, world units before its object's scale) keeps
// its text inside it: with TextFit::Shrink the text is drawn smaller, step by step, down
// to minScale of its size; with TextFit::Wrap it is first broken onto lines at its
// blanks (authored '\n' breaks stay), and shrunk as well when the lines are still too
// wide or too many. A text that overflows even at the floor is drawn at the floor and
// reported as not fitting. Fitting is done where the text is drawn, with the font's own
// widths (the SDL renderer), so what is measured is what is seen.
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Render.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Widths and line height of text at a size in pixels per em.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual float Width(std::string_view line, float px) const = 0;
  virtual float LineHeight(float px) const = 0;
};

// DejaVu Sans' average advance (about 0.6 em a character, counted in UTF-8 code points)
// and its line height (about 1.17 em): a stand-in where no font is loaded.
class EstimatedTextMeasure : public TextMeasure {
 public:
  float Width(std::string_view line, float px) const override;
  float LineHeight(float px) const override;
};

struct FittedText {
  std::vector<std::string> lines;
  float px = 0;                 // the size it is drawn at
  float width = 0, height = 0;  // the block of lines at that size
  bool fits = true;             // false: too big for the box even at the floor
  std::string Joined() const;   // the lines with '\n' between them
};

// Fits `text` at `px` into a box of `boxPx` pixels (an axis of 0 or less: no limit on it).
// TextFit::None measures only. The size goes down in steps of about 4 % and never below
// px * minScale (nor 1 pixel).
FittedText FitText(std::string_view text, float px, Vector2 boxPx, TextFit fit, float minScale,
                   const TextMeasure& measure);

// One text as a frame drew it, in output pixels (top-left origin, y down). `bounds` is the
// drawn text with its outline; `box` the label's box placed as the text is (centred on
// the label vertically, and to its left, middle or right by its alignment), empty when the
// label has none; `culled`: wholly outside the output, not drawn.
struct DrawnText {
  Ref<TextLabel> label;
  std::string object;       // the label's object path, "CanvasGlobal/MenuPlay/Title"
  std::string text;         // the label's text
  std::string shown;        // what was drawn: the fitted lines joined by '\n'
  std::string layer;        // its sorting layer
  int order = 0;
  float px = 0;             // size drawn at, pixels per em
  Rect bounds;
  Rect box;                 // width 0: no box
  bool fits = true;
  bool culled = false;
  bool hasBox() const { return box.width > 0 && box.height > 0; }
};

// "Root/Child/Grandchild" of an object.
std::string ObjectPath(const GameObject& go);

}  // namespace platform
