// Destruction and type changes: every removal of an item goes request -> destroy routine
// (score, target, effects) -> the kind's Destroy -> the final routine, which turns the
// item into its earned bonus or returns it to the pool.
#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/GameBlocker.h"
#include "items/Item.h"
#include "items/ItemTurnLink.h"
#include "items/ObjectPooler.h"
#include "items/PlusFiveBonus.h"
#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "platform/Animator.h"
#include "platform/DebugLogKeeper.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <algorithm>
#include <array>

namespace Quillet::Scripts::Items {

using Core::LevelManager;
using platform::Vector3;

namespace {
constexpr float kItemZ = -0.2f;
constexpr const char* kReplaceEffect = "Effects/ReplaceEffect";

void DestroyLog(const std::string& text) {
  if (turn::DebugDestroy()) platform::DebugLogKeeper::Log(platform::DebugLogKind::Destroying, text);
}

void ReturnToPool(platform::GameObject& go) {
  // Without a pool the object is only switched off. Callers have to detach it from its cells
  // beforehand, as this does not touch them.
  if (auto pool = ObjectPooler::Instance.get()) pool->PutBack(&go);
  else go.SetActive(false);
}
}  // namespace

platform::Color SplashColor(int c) {
  static const std::array<platform::Color, 6> colors{{{0.95f, 0.25f, 0.25f, 1},
                                                       {0.25f, 0.55f, 0.95f, 1},
                                                       {0.3f, 0.85f, 0.3f, 1},
                                                       {0.95f, 0.85f, 0.2f, 1},
                                                       {0.7f, 0.35f, 0.9f, 1},
                                                       {0.95f, 0.55f, 0.2f, 1}}};
  // Six tints: index 5 gets the last one, 6 gets white. An item without a colour component passes
  // its hash, which lies far above the indices, and so gets white too.
  return c >= 0 && size_t(c) < colors.size() ? colors[size_t(c)] : platform::Color::white();
}

platform::GameObject* PooledEffect(std::string_view tag, Vector3 at) {
  auto* pool = ObjectPooler::Instance.get();
  if (!pool) return nullptr;
  platform::GameObject* fx = pool->GetPooledObject(tag);
  if (!fx) return nullptr;
  fx->transform().SetPosition(at);
  // Played for a second, then back to the pool, which builds it again for a later splash.
  platform::Engine::Current().scheduler().Invoke(1.f, [ref = platform::Ref<platform::GameObject>(fx)] {
    platform::GameObject* g = ref.get();
    // The timer belongs to the engine, not to the effect, so the effect may be gone when it fires;
    // the handle then yields null.
    if (!g) return;
    if (auto* p = ObjectPooler::Instance.get()) p->PutBack(g);
    else platform::Destroy(g);
  });
  return fx;
}

// ---- Final destruction -----------------------------------------------------------------

void ItemBehaviour::DestroyBehaviour() {
  // Looked up on the scene object, since the call may come through another component derived from
  // ItemBehaviour.
  Item* item = GetComponent<Item>();
  if (!item || !gameObject().activeInHierarchy()) return;
  StartRoutine(DestroyDelay(platform::Ref<Item>(item)), "DestroyDelay");
}

platform::Routine ItemBehaviour::DestroyDelay(platform::Ref<Item> item) {
  if (!item) co_return;
  if (item->nextType != ItemsTypes::NONE) {
    // Shared between this routine and the callback, so the flag stays valid whichever of them ends
    // first.
    auto done = std::make_shared<bool>(false);
    item->ChangeType([done](Item*) { *done = true; }, true);
    // ChangeType may call back before it returns, and then there is nothing to wait for. After a
    // wait the item has to be tested again, as it may have been destroyed meanwhile.
    if (!*done) co_await platform::Until{[done] { return *done; }};
    if (!item) co_return;
  }
  DestroyLog(item->gameObject().name + " dontDestroyOnThisMove " +
             std::to_string(item->square && item->square->dontDestroyOnThisMove) + " dontDestroyForThisCombine " +
             std::to_string(item->dontDestroyForThisCombine));
  if (item->dontDestroyForThisCombine) {
    // The item survives, so its flags are cleared; otherwise the next DestroyItem would take it
    // for one already being destroyed.
    item->StopDestroy();
    co_return;
  }
  DestroyLog(item->gameObject().name + " destroyed ");
  // Cells must let go of the item before the pool gets it, or the board would still name an object
  // that can be handed out elsewhere.
  OnDestroyItem(item.get());
  ReturnToPool(gameObject());
  co_await platform::NextFrame{};
}

// ---- The request -----------------------------------------------------------------------

void Item::DestroyItem(bool showScore, bool particles, Item* explodedBy, bool explEffect) {
  if (!gameObject().activeInHierarchy()) return;
  // The wire takes the hit in the item's place: the block is destroyed and the item stays, ready
  // for a later request.
  if (square && square->type == SquareTypes::WireBlock) {
    square->DestroyBlock(true);
    StopDestroy();
    return;
  }
  explodedItem = explodedBy;
  // A match alone fails on an item that is protected or still owes a fall. An explosion or a
  // marmalade's choice passes in both cases, but DestroyDelay tests the protection once more at
  // the end.
  const bool allowed = Explodable() && (explodedBy || marmaladeTarget || (!dontDestroyForThisCombine && !needFall));
  if (!allowed) {
    StopDestroy();
    return;
  }
  // An ingredient stays as long as its square leads on to a next one. This returns before
  // destroying is set, so the item carries on as usual.
  if (currentType == ItemsTypes::INGREDIENT && square && square->nextSquare) return;
  if (destroying) return;
  // Set before the search is requested, because the match search reads this flag. It also turns
  // away repeated requests, so one item scores once per destruction.
  destroying = true;
  turn::FindMatches();
  DestroyLog("start destroy  type " + ToString(currentType) + " nextType " + ToString(nextType) +
             std::to_string(instanceID));
  if (!destroyRoutineStarted)
    StartRoutine(DestroyCor(showScore, particles, platform::Ref<Item>(explodedBy), explEffect), "DestroyCor");
}

// Clears flags only: a DestroyCor already under way is not stopped by it. Its use is to let a
// later DestroyItem through.
void Item::StopDestroy() {
  destroying = false;
  destroyNext = false;
  destroyRoutineStarted = false;
  DestroyLog("Stop destroy " + std::to_string(instanceID));
}

void Item::PlayDestroyAnimation(const std::string& trigger) {
  if (anim) anim->SetTrigger(trigger);
}

platform::Routine Item::DestroyCor(bool showScore, bool particles, platform::Ref<Item> explodedBy, bool explEffect) {
  // A handle that turns null when the item is destroyed, needed because the routine waits further
  // down and must not touch a dead item afterwards.
  platform::Ref<Item> self(this);
  destroyRoutineStarted = true;
  if (explodedBy) switchItem = explodedBy;
  turn::PlayRandomSound("destroy");
  Item* me = this;
  turn::ReportItems(std::span<Item* const>(&me, 1));
  const Vector3 here = transform().position();
  if ((explEffect || globalExplEffect) && platform::Resources::Exists(kReplaceEffect)) {
    if (auto t = platform::Resources::LoadTemplate(kReplaceEffect))
      if (platform::GameObject* fx = scene().Instantiate(*t, here, 0)) platform::Destroy(fx, 1.f);
  }
  // Splash and animation are for plain items that stay plain, and for spirals. An item about to
  // become a bonus skips both, since its replacement appears on the same cell.
  if (particles && ((currentType == ItemsTypes::NONE && nextType == ItemsTypes::NONE) ||
                    currentType == ItemsTypes::SPIRAL)) {
    PlayDestroyAnimation("destroy");
    if (platform::GameObject* fx = PooledEffect("FireworkSplash", here))
      for (auto* r : fx->GetComponentsInChildren<platform::SpriteRenderer>(true)) r->color = SplashColor(color());
  }
  LevelManager* lm = turn::Controller();
  if (lm && lm->levelData && lm->levelData->limitType == LIMIT::TIME && plusTimeObj)
    if (auto* bonus = plusTimeObj->GetComponentInChildren<PlusFiveBonus>(true)) bonus->Destroy();
  if (showScore && lm) lm->ShowPopupScore(scoreForItem, here, color());
  // The score counts whether or not it is shown: with scoreForItem 10 the total grows by 10 either
  // way, and showScore decides only about the popup.
  LevelManager::Score += scoreForItem;
  turn::CheckStars();
  // Removes an animator on the child only. When the item has no child, itemAnimTransform is the
  // item itself, whose animator is still held in anim.
  if (itemAnimTransform && itemAnimTransform != &transform())
    if (auto* childAnim = itemAnimTransform->gameObject().GetComponent<platform::Animator>())
      scene().Destroy(childAnim);
  co_await platform::NextFixedStep{};
  // During the wait the item may have been destroyed or pooled. The handle is tested first, as
  // gameObject() may be asked only of a living item.
  if (!self || !gameObject().activeInHierarchy()) co_return;
  if (IItemInterface* kind = GetTopItemInterface()) kind->Destroy(this, nullptr);
  else DestroyBehaviour();
}

// ---- Smooth destruction ----------------------------------------------------------------

void Item::SmoothDestroy() {
  if (!gameObject().activeInHierarchy()) return;
  StartRoutine(SmoothDestroyCor(), "SmoothDestroy");
}

platform::Routine Item::SmoothDestroyCor() {
  platform::Ref<Item> self(this);
  PlayDestroyAnimation("destroy");
  if (currentType == ItemsTypes::MULTICOLOR) PooledEffect("FireworkSplashMulticolor", transform().position());
  co_await platform::Seconds{0.5f};
  if (!self) co_return;
  // The cell is freed after the half second of fading, so nothing refills it while the item is
  // still visible, and only if it has not been given to another item.
  if (square && square->item == this) square->SetItem(nullptr);
  // The sprites stay off until InitItem enables them again at the next hand-out.
  HideSprites(true);
  DestroyBehaviour();
}

// ---- Type changes ----------------------------------------------------------------------

void Item::SetType(ItemsTypes newType) {
  // With NONE this just drops a pending kind, because ChangeType then has nothing to do.
  NextType(newType);
  ChangeType(nullptr, true);
}

void Item::ChangeType(std::function<void(Item*)> callback, bool protect) {
  // The one path that returns without calling back. A caller that waits for the callback must
  // check nextType first, as DestroyDelay does.
  if (nextType == ItemsTypes::NONE) return;
  if (!gameObject().activeInHierarchy()) {
    platform::Log::Warn("{} cannot change its kind while inactive", gameObject().name);
    // Called with null so that a waiting caller is released; the pending kind is kept.
    if (callback) callback(nullptr);
    return;
  }
  StartRoutine(ChangeTypeCor(std::move(callback), protect), "ChangeTypeCor");
}

platform::Routine Item::ChangeTypeCor(std::function<void(Item*)> callback, bool protect) {
  if (nextType == ItemsTypes::NONE) {
    if (callback) callback(nullptr);
    co_return;
  }
  if (turn::State() != GameState::PrepareGame) turn::PlayLimitSound("appearStipedColorBomb");
  Blocks::Square* sq = square;
  Item* created = sq ? sq->GenItem(false, nextType, color()) : nullptr;
  if (!created) {  // "there is no ... in pool" was logged; this item stays
    // Dropping the wish keeps CheckAndChangeTypes from trying the same failed conversion on every
    // call.
    NextType(ItemsTypes::NONE);
    if (callback) callback(nullptr);
    co_return;
  }
  // Keeps the new bonus from being destroyed by the very match that earned it. RareUpdate on the
  // new item lifts the protection within about a second.
  created->dontDestroyForThisCombine = protect;
  created->transform().SetPosition(transform().position());
  created->debugType = created->currentType;
  if (turn::DebugBonus())
    platform::DebugLogKeeper::Log(platform::DebugLogKind::Bonus, "set " + ToString(nextType) + " " +
                                                                     gameObject().name + " to " +
                                                                     created->gameObject().name);
  // The new item may leave at once for a free cell below. It is registered and centred here only
  // if it stayed, otherwise two cells would claim it.
  created->CheckSquareBelow();
  if (created->square == sq && !created->falling) {
    sq->SetItem(created);
    const Vector3 p = sq->WorldPosition();
    created->transform().SetPosition({p.x, p.y, kItemZ});
  }
  NextType(ItemsTypes::NONE);
  sq->DestroyBlock(true);
  // By now the cell usually names the new item, which must not be removed; only a leftover link to
  // this one is cut.
  if (sq->item == this) sq->SetItem(nullptr);
  if (square == sq) square = nullptr;
  // The callback runs before this item may go back to the pool (which ends this routine).
  if (callback) callback(created);
  // Outside a destruction nobody else will remove the old item, so it goes to the pool here. While
  // destroying is set, that is left to the destroy sequence, which may be waiting for the callback
  // above.
  if (!destroying) {
    previousSquare = nullptr;
    ReturnToPool(gameObject());
    co_return;
  }
  co_await platform::Seconds{0.3f};
}

void Item::CheckAndChangeTypes() { CheckAndChangeTypesOnField(field); }

void Item::CheckAndChangeTypesOnField(Level::FieldBoard* fallback) {
  Level::FieldBoard* f = fallback;
  // The controller's field wins over the one passed in, which serves only when there is no
  // controller or it has no field.
  if (LevelManager* lm = turn::Controller(); lm && lm->field()) f = lm->field();
  if (!f || turn::State() != GameState::Playing) return;
  for (Item* it : f->GetItems(false, nullptr, true))
    if (it && it->nextType != ItemsTypes::NONE) it->ChangeType(nullptr, true);
}

void Item::BonusesAnimation(Item* item1, Item* item2) {
  if (!item1 || !item2) return;
  if (!item1->Combinable || !item2->Combinable || !item1->CombinableWithBonus || !item2->CombinableWithBonus) return;
  auto is = [&](ItemsTypes t) { return item1->currentType == t || item2->currentType == t; };
  const bool bothBonus = item1->currentType != ItemsTypes::NONE && item2->currentType != ItemsTypes::NONE;
  // Plain with striped stops here; striped with package goes on and gets the blocker; multicolour
  // with plain goes on without one, and only the drawing order changes.
  if (!bothBonus && !is(ItemsTypes::MULTICOLOR) && !is(ItemsTypes::Monster)) return;
  // The blocker sits on the item this is called on, at most one at a time. It ends with the item's
  // deactivation, or stops holding falls after kIdleRelease seconds without a destruction.
  if (!is(ItemsTypes::MULTICOLOR) && !is(ItemsTypes::Monster) && !GetComponent<GameBlocker>())
    gameObject().AddComponent<GameBlocker>();
  // Both have the default combination priority: the dragged item is drawn on top.
  const auto& renderers = item1->sprRenderer();
  if (!renderers.empty() && renderers.front()) renderers.front()->sortingOrder = 3;
}

void Item::DestroyItemImmediately() {
  // Detaching comes first, while the item still knows its square and field.
  OnDestroyItem(this);
  ReturnToPool(gameObject());
}

}  // namespace Quillet::Scripts::Items
