/*
 * Plays a package's explosion as a timed routine. DestroyPackage admits one run at a time and
 * shows the effect; Sequence then hits the surrounding items and squares, hides the package and
 * passes it to DestroyBehaviour. The package can vanish during any of the waits, so it is held
 * through a Ref and tested after each one.
 */
#include "items/ItemDestroyAnimation.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "items/ItemTurnLink.h"
#include "turn/LevelManager.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Template.h"

#include <algorithm>

namespace Quillet::Scripts::Items {

void ItemDestroyAnimation::Configure(platform::Settings& s) { s.Read("explosionEffect", explosionEffect); }

void ItemDestroyAnimation::Start() { item = GetComponent<Item>(); }

void ItemDestroyAnimation::DestroyPackage(Item* item1) {
  if (started || !item1) return;
  started = true;
  if (!item) item = GetComponent<Item>();
  if (!explosionEffect.empty() && platform::Resources::Exists(explosionEffect)) {
    if (auto t = platform::Resources::LoadTemplate(explosionEffect))
      if (platform::GameObject* fx = scene().Instantiate(*t, transform().position(), 0)) {
        fx->SetActive(true);
        platform::Destroy(fx, 1.f);
      }
  }
  if (item1->square) item1->square->SetItem(item1);
  StartRoutine(Sequence(item1), "DestroyPackage");
}

platform::Routine ItemDestroyAnimation::Sequence(Item* item1) {
  platform::Ref<Item> package(item1);
  // By the delays alone, the hits land at 0.35 s, the sprites vanish at 0.55 s and the final
  // destruction starts at 1.05 s.
  co_await platform::Seconds{0.35f};
  if (!package) co_return;
  if (Blocks::Square* sq = package->square) {
    if (auto* lm = turn::Controller()) {
      for (Item* it : lm->GetItemsAround9(sq))
        if (it && it != package.get() && (it->Combinable || it->Explodable())) it->DestroyItem(true, true, package.get(), false);
      std::vector<Blocks::Square*> squares;
      // Squares are collected without repeats, so one explosion calls DestroyBlock once on each.
      for (Blocks::Square* s : lm->GetSquaresAroundSquare(sq))
        if (s && std::find(squares.begin(), squares.end(), s) == squares.end()) squares.push_back(s);
      for (Blocks::Square* s : squares) s->DestroyBlock();
      turn::ReportSquares(squares);
    }
    package->destroying = false;
    // The cell is emptied only if it still holds the package.
    if (sq->item == package.get()) sq->SetItem(nullptr);
  }
  co_await platform::Seconds{0.2f};
  if (!package) co_return;
  package->HideSprites(true);
  co_await platform::Seconds{0.5f};
  if (!package) co_return;
  package->DestroyBehaviour();
  started = false;
}

}  // namespace Quillet::Scripts::Items
