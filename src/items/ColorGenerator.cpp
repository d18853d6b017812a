#include "items/ColorGenerator.h"

#include "board/Square.h"
#include "items/HashCodes.h"
#include "turn/LevelManager.h"
#include "platform/Random.h"

#include <algorithm>
#include <array>

namespace Quillet::Scripts::Items {

namespace detail {
namespace {
constexpr int kFirstObjectHash = 1 << 20;
int nextObjectHash = kFirstObjectHash;
int nextInstanceId = 0;
}  // namespace
int NextObjectHash() { return ++nextObjectHash; }
int NextInstanceId() { return ++nextInstanceId; }
void ResetCounters() {
  nextObjectHash = kFirstObjectHash;
  nextInstanceId = 0;
}
}  // namespace detail

int ColorGenerator::ColorLimit() {
  auto lm = Core::LevelManager::THIS.get();
  int limit = (lm && lm->levelData) ? lm->levelData->colorLimit : 5;
  return std::clamp(limit, 1, 32);
}

int ColorGenerator::GenColor(Blocks::Square* square) {
  const int limit = ColorLimit();
  std::array<bool, 32> forbidden{};
  int forbiddenCount = 0;
  if (square)
    for (int c = 0; c < limit; ++c)
      if (square->GetMatchColorAround(c) >= 2) {
        forbidden[size_t(c)] = true;
        ++forbiddenCount;
      }
  int c = platform::Random::Range(0, limit);
  // With colorLimit - 1 colours forbidden the field cannot avoid a line here; the first
  // draw stands then (the clean-up recolours the line).
  while (forbidden[size_t(c)] && forbiddenCount < limit - 1) c = platform::Random::Range(0, limit);
  return c;
}

}  // namespace Quillet::Scripts::Items
