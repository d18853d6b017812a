#pragma once
// A bonus level: a 7 x 7 grid coloured (col + 2 row) mod 5, which holds no line, started
// through the level controller, so that only the bonus under test destroys anything at
// first. Entry cells on the top row refill it.
#include "turn/TurnFixture.h"

#include <map>
#include <tuple>

namespace bonus_test {

using namespace turn_test;  // NOLINT: the turn vocabulary
using platform::Ref;

constexpr int kSize = 7;

inline int ColourAt(int col, int row) { return (col + 2 * row) % 5; }

struct BonusLevel {
  TurnWorld w;
  // The items of the field when the bonuses were placed, by (col, row).
  std::map<std::pair<int, int>, Ref<Item>> start;

  // Extra cell tokens by (col, row), e.g. "s" for a sugar block.
  explicit BonusLevel(std::map<std::pair<int, int>, std::string> blocks = {}) {
    std::vector<std::string> rows;
    for (int r = 0; r < kSize; ++r) {
      std::string row;
      for (int c = 0; c < kSize; ++c) {
        auto b = blocks.find({c, r});
        std::string base = b != blocks.end() ? b->second : ".";
        if (r == 0) base += "^";
        row += (c ? " " : "") + base + std::to_string(ColourAt(c, r));
      }
      rows.push_back(row);
    }
    w.Field(rows);
    EXPECT_TRUE(w.Start());
  }

  // Turns the items into bonuses, waits until they may be destroyed, and notes the field.
  void Bonuses(const std::vector<std::tuple<int, int, ItemsTypes>>& kinds) {
    for (auto [c, r, k] : kinds) w.At(c, r)->SetType(k);
    w.engine.RunSeconds(1.f);
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) start[{c, r}] = w.At(c, r);
    for (auto [c, r, k] : kinds) EXPECT_EQ(w.At(c, r)->currentType, k);
  }

  static bool Gone(const Ref<Item>& item) { return !item || !item->gameObject().activeSelf(); }
  // The cells (of the noted field) whose items are gone, as a picture: 'x' gone, '.' kept.
  std::vector<std::string> GonePicture() const {
    std::vector<std::string> out;
    for (int r = 0; r < kSize; ++r) {
      std::string row;
      for (int c = 0; c < kSize; ++c) row += Gone(start.at({c, r})) ? 'x' : '.';
      out.push_back(row);
    }
    return out;
  }
  int Remaining() const { return TurnTarget::remaining(); }
};

}  // namespace bonus_test
