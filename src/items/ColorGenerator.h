#pragma once
// interface stable
// Chooses the colour of a newly generated item.
namespace Quillet::Scripts::Blocks { class Square; }

namespace Quillet::Scripts::Items {

class ColorGenerator {
 public:
  // A colour in [0, colorLimit) of the level in play that completes no line next to
  // `square` (GetMatchColorAround below 2). When colorLimit - 1 or more colours are
  // forbidden, the first draw stands even if it completes a line. Without a square,
  // any colour.
  static int GenColor(Blocks::Square* square);
  // colorLimit of the level in play (5 when no level is loaded).
  static int ColorLimit();
};

}  // namespace Quillet::Scripts::Items
