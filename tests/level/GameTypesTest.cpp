// The shared enumerations keep their authored numbers, and names convert both ways.
#include "level/GameTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace Quillet::Scripts;

// Converts each listed name to its value and back for the shared enumerations. The value must
// equal the name's index, so numbering has to start at 0 without gaps.
template <class E>
void ExpectRoundTrip() {
  auto names = Names(E{});
  for (size_t i = 0; i < names.size(); ++i) {
    E parsed{};
    ASSERT_TRUE(Parse(names[i], parsed)) << names[i];
    EXPECT_EQ(static_cast<size_t>(parsed), i);
    EXPECT_EQ(ToString(parsed), names[i]);
  }
}

TEST(GameTypes, NamesAndNumbersConvertBothWays) {
  ExpectRoundTrip<ItemsTypes>();
  ExpectRoundTrip<SquareTypes>();
  ExpectRoundTrip<GameState>();
  ExpectRoundTrip<LIMIT>();
  ExpectRoundTrip<BoostType>();
  ExpectRoundTrip<RewardsType>();
  ExpectRoundTrip<CombineType>();
  // Fixed numbers catch what the round trip can't: a member inserted into both the enumeration and
  // its names shifts the later values yet still converts both ways.
  EXPECT_EQ(int(ItemsTypes::Monster), 9);
  EXPECT_EQ(int(SquareTypes::UndestrBlock), 13);
  EXPECT_EQ(int(GameState::BombFailed), 14);
  EXPECT_EQ(int(BoostType::None), 9);
  EXPECT_EQ(ToString(SquareTypes::GoldSquare2X3), "GoldSquare2X3");
}

TEST(GameTypes, AnUnknownNameLeavesTheValueAlone) {
  SquareTypes t = SquareTypes::JellyBlock;
  // Matching is case-sensitive, and a failed parse must not write to its output.
  EXPECT_FALSE(Parse("jellyblock", t));
  EXPECT_FALSE(Parse("", t));
  EXPECT_EQ(t, SquareTypes::JellyBlock);
  // A value without a name prints as its number.
  EXPECT_EQ(ToString(static_cast<LIMIT>(7)), "7");
}

}  // namespace
