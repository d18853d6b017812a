// Every test program knows the game's kinds before its first test, as the game's own
// programs do once they start (templates name components, levels name target kinds).
#include "game/World.h"

#include <gtest/gtest.h>

namespace {

class GameKinds : public ::testing::Environment {
 public:
  void SetUp() override { glimmerdale::game::RegisterGameKinds(); }
};

[[maybe_unused]] ::testing::Environment* const kGameKinds = ::testing::AddGlobalTestEnvironment(new GameKinds);

}  // namespace
