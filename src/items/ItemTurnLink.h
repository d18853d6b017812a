#pragma once
// What the item routines ask of the level controller during a turn, in one place: the
// match search, the drag block, the moves count, the free-move booster, stars, the fall
// speed curve, the destroying pipeline, the level target and the sound table.
#include "level/GameTypes.h"
#include "platform/Math.h"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace Quillet::Scripts::Blocks { class Square; }
namespace Quillet::Scripts::Core { class LevelManager; }

namespace Quillet::Scripts::Items {
class Item;
}

namespace Quillet::Scripts::Items::turn {

Core::LevelManager* Controller();
GameState State();
void FindMatches();
void SetDragBlocked(bool value);
bool DragBlocked();
// The free-move booster is armed.
bool FreeMoveActive();
// Accepted swap: one move less on a moves level (unless consumeMove is false or the free
// move is armed, which is used up instead) and moveID + 1.
void CountMove(bool consumeMove);
void ClearMonsterActionState();
void CheckStars();
// Fall speed (world units per second is twice this) at t seconds since a fall began.
float FallSpeed(float t);
bool StopFall();
// Whether a fall blocker other than the one on `item` is holding the falls.
bool StopFallByOthers(const Item* item);
float WaitAfterFall();
// Hands the items to the destroying pipeline; done() turns true when it has finished
// with them (at once when there is no pipeline: the items are destroyed directly).
std::function<bool()> DestroyThroughPipeline(const std::vector<Item*>& items);
void ReportItems(std::span<Item* const> items);
void ReportSquares(std::span<Blocks::Square* const> squares);
void CheckTargetItemsAfterDestroy();
bool DebugFalling();
bool DebugDestroy();
bool DebugBonus();

void PlaySound(std::string_view clip);
void PlayLimitSound(std::string_view clip);
void PlayRandomSound(std::string_view group);

}  // namespace Quillet::Scripts::Items::turn
