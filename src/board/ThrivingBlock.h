#pragma once
// A thriving block layer: a Square that spreads. While active it listens to the turn
// ends; at the end of a move in which no thriving block was destroyed, the first block
// to claim the turn grows into one neighbour holding a plain item (the item is removed
// outright). At most one block grows per turn end, and a block acts once per move.
// Becoming inactive (destroyed included) tells the level controller that a thriving
// block was destroyed this turn.
//
// Template: { "type": "ThrivingBlock", ...the Square settings... }.
#include "board/Square.h"
#include "platform/Events.h"
#include "platform/Object.h"

namespace Quillet::Scripts::Core { class LevelManager; }

namespace Quillet::Scripts::Blocks {

class ThrivingBlock : public Square {
 public:
  // Seconds a claim keeps the other blocks from growing.
  static constexpr float kClaimSeconds = 1.0f;

  // The level controller's moveID at the last turn end this block handled; -1 at first.
  int lastMoveID = -1;
  // Set by the block that claims a turn end for growing; cleared kClaimSeconds later.
  static bool blockCreated;
  // No claim stands (as in a fresh program).
  static void ResetClaim() {
    blockCreated = false;
    claimHolder_ = {};
  }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The turn-end handler.
  void OnTurnEnd();
  // The cell this layer lies on (itself when it is not a layer).
  Square* Cell();

 private:
  platform::GameStateEvents::Token turnEndToken_ = 0;
  // The level controller that releases the standing claim; a claim whose controller is
  // gone (the scene was left within the second) no longer holds.
  static platform::Ref<Core::LevelManager> claimHolder_;
  void StopListening();
};

}  // namespace Quillet::Scripts::Blocks
