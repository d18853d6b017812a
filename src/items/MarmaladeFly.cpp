/*
 * Carries a launched fly from its marmalade to a target and back to rest. SetDirection plays the
 * launch tweens, whose end starts FindTargetLoop; that routine calls FindTarget until a target is
 * held, then follows it, and ReachItem and DestroyMarmalade finish the flight. The target lives in
 * two places that must agree: target_ here, and a mark on the target that keeps other flies off
 * it. Deactivating the object is the normal end, since OnDisable then stops tweens and routines,
 * gives up the mark and restores the recorded pose.
 */
#include "items/MarmaladeFly.h"

#include "board/AutoBlock.h"
#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "items/ItemMarmalade.h"
#include "items/ItemTurnLink.h"
#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "level/TargetComponent.h"

#include <algorithm>

namespace Quillet::Scripts::Items {

using Blocks::Square;
using platform::Vector3;

namespace {
Level::FieldBoard* PlayedField() {
  Core::LevelManager* lm = turn::Controller();
  return lm ? lm->field() : nullptr;
}

// With no controller or no level data the name matches none of those FindTarget tests, so the
// search takes its general branch.
std::string TargetName() {
  Core::LevelManager* lm = turn::Controller();
  return lm && lm->levelData ? lm->levelData->target.name : std::string();
}

// The blocks that still bury a gold piece: on the cells of the first watcher's
// rectangle (its own cell included, which an obstacle may cover) that carry one.
std::vector<IMarmaladeTargetable*> GoldCover(Level::FieldBoard& f) {
  auto burying = [](const Square* s) {
    if (!s) return false;
    const SquareTypes t = s->type;
    return t == SquareTypes::SugarSquare || t == SquareTypes::WireBlock || t == SquareTypes::SolidBlock ||
           t == SquareTypes::ThrivingBlock;
  };
  std::vector<IMarmaladeTargetable*> out;
  for (Square* s : f.squaresArray) {
    if (!s) continue;
    auto* watcher = s->GetComponentInChildren<Blocks::AutoBlock>();
    if (!watcher || watcher->Cell() != s) continue;
    if (burying(s)) out.push_back(s);
    for (Square* around : watcher->squareArounds)
      if (burying(around)) out.push_back(around);
    // A watcher whose rectangle is already clear adds nothing, so the scan goes on; it stops at
    // the first one that still has a block to break.
    if (!out.empty()) break;
  }
  return out;
}

// Distance in the plane of the board; z is ignored. The target must have a scene object, which
// MarmaladeCondition has checked for each candidate that gets here.
float DistanceTo(const platform::GameObject& fly, const IMarmaladeTargetable* t) {
  const Vector3 a = fly.transform().position(), b = t->GetSceneObject()->transform().position();
  return std::hypot(a.x - b.x, a.y - b.y);
}
}  // namespace

namespace MarmaladeUtils {
std::vector<IMarmaladeTargetable*> MarmaladeCondition(const std::vector<IMarmaladeTargetable*>& candidates,
                                                      const platform::GameObject* fly, const ItemMarmalade* own) {
  std::vector<IMarmaladeTargetable*> out;
  for (IMarmaladeTargetable* c : candidates) {
    if (!c || !c->GetSceneObject()) continue;
    const platform::GameObject* mark = c->GetMarmaladeTarget();
    // A mark left by this same fly does not exclude the candidate, so a fly that lost its target
    // may take it again.
    if (mark && mark != fly) continue;
    if (own && c->GetSceneObject() == &own->gameObject()) continue;
    if (const Item* it = c->GetItem(); it && it->destroying) continue;
    out.push_back(c);
  }
  return out;
}
}  // namespace MarmaladeUtils

// ---- Life --------------------------------------------------------------------------------

void MarmaladeFly::Configure(platform::Settings& s) {
  std::string path;
  // An empty path leaves explosionTemplate null, and DestroyMarmalade then shows no effect.
  if (s.Read("explosion", path) && !path.empty()) {
    if (!platform::Resources::Exists(path)) s.Fail("explosion", "no template at '" + path + "'");
    else explosionTemplate = platform::Resources::LoadTemplate(path);
  }
  s.Read("startDirection", startDirection);
  s.Read("animationTime", animationTime);
  s.Read("priority", priority);
  s.Read("originSortingOrder", originSortingOrder);
}

void MarmaladeFly::Awake() {
  thisItem = GetComponentInParent<ItemMarmalade>();
  if (platform::Transform* p = transform().Find("Particles")) particles = &p->gameObject();
  // The resting pose is local to the parent and recorded once, before any tween moves the fly;
  // OnEnable and OnDisable both return to it.
  pos_ = transform().localPosition();
  scale_ = transform().localScale();
  rot_ = transform().localRotation();
}

void MarmaladeFly::OnEnable() {
  // Resting on the marmalade: no trail, no target, the recorded pose, not drawn.
  if (platform::GameObject* p = particles.get()) p->SetActive(false);
  Forget();
  canBeStarted = false;
  reachedTarget = false;
  transform().SetLocalPosition(pos_);
  transform().SetLocalScale(scale_);
  transform().SetLocalRotation(rot_);
  if (auto* r = GetComponent<platform::SpriteRenderer>()) r->SetEnabled(false);
}

void MarmaladeFly::OnDisable() {
  reachedTarget = false;
  // Tweens are killed before the pose is restored below, so none of them moves the fly off it
  // again. This finds them by their target, which is why each tween here is given
  // SetTarget(gameObject()).
  platform::Tween::Kill(gameObject());
  // Must come before Forget: ClearMark reaches the marked object through target_, and once that is
  // empty the mark would stay and keep other flies away.
  ClearMark();
  Forget();
  StopAllRoutines();
  if (auto* r = GetComponent<platform::SpriteRenderer>()) {
    r->sortingLayerName = "Default";
    r->sortingOrder = originSortingOrder;
  }
  transform().SetLocalPosition(pos_);
  transform().SetLocalScale(scale_);
  transform().SetLocalRotation(rot_);
}

// ---- Flight ------------------------------------------------------------------------------

void MarmaladeFly::SetDirection(Vector3) {
  // Each fly draws its own swerve from its marmalade and its place among the flies, so a
  // replay flies the same way (the shared generator that colours new items is left alone).
  const ItemMarmalade* own = thisItem.get();
  // For instanceID 7 the flies at sibling places 2 and 3 get seeds 219 and 220. Seeds of
  // neighbouring ids stay distinct while a marmalade has fewer than 32 children.
  const uint64_t seed = uint64_t(own ? own->instanceID : 0) * 31u + uint64_t(transform().GetSiblingIndex());
  platform::RandomGenerator rng(seed);
  Level::FieldBoard* f = PlayedField();
  const platform::Vector2 centre = f ? f->GetPosition() : platform::Vector2{};
  // The second leg ends within 3 units of the board's position, or of the origin when there is no
  // field.
  const platform::Vector2 swerve = centre + rng.insideUnitCircle() * 3.f;
  platform::Transform& t = transform();
  const Vector3 here = t.position();
  platform::Ref<MarmaladeFly> self(this);
  platform::Sequence s = platform::Sequence::Create();
  // The direction is subtracted: with the default y of -0.6, a fly at y 2.0 first goes to 2.6.
  s.Append(platform::Tween::Move(t, here - startDirection, animationTime));
  // The two legs run one after the other, so the search begins after twice animationTime, 3 s by
  // default. The callback may run when the fly is gone or switched off, hence both tests.
  s.Append(platform::Tween::Move(t, {swerve.x, swerve.y, here.z}, animationTime).OnComplete([self] {
    if (self && self->gameObject().activeInHierarchy()) self->StartRoutine(self->FindTargetLoop(), "FindTargetLoop");
  }));
  s.SetTarget(gameObject());
  // Growth and spin run beside the sequence and last one animationTime, so they end with the first
  // leg.
  platform::Tween::Scale(t, 1.5f, animationTime).SetTarget(gameObject());
  platform::Tween::RotateLocal(t, t.localRotation() + 360.f, animationTime).SetTarget(gameObject());
}

void MarmaladeFly::StartFly() {
  if (platform::GameObject* p = particles.get()) p->SetActive(true);
  if (auto* r = GetComponent<platform::SpriteRenderer>()) {
    r->sortingLayerName = "ItemMask";
    r->sortingOrder = 10;
    r->SetEnabled(true);
    // A negative color falls back to sprite 0, so -1 gives "marmalade_0".
    if (const ItemMarmalade* own = thisItem.get()) r->sprite = "marmalade_" + std::to_string(std::max(0, own->color()));
  }
  canBeStarted = true;
  Level::FieldBoard* f = PlayedField();
  // The first preset cell with an unmarked item wins, and the test at the top of the loop then
  // ends it. FindTargetLoop finds that target already set and skips its search; if no cell serves,
  // it searches as usual.
  for (platform::Vector2Int cell : targets) {
    if (TargetItem() || !f) break;
    Square* sq = f->GetSquare(cell.x, cell.y, true);   // a cell outside the grid is passed over
    Item* it = sq ? sq->item : nullptr;
    if (it && !it->GetMarmaladeTarget()) {
      it->SetMarmaladeTarget(&gameObject());
      SetTarget(it);
    }
  }
}

platform::Routine MarmaladeFly::FindTargetLoop() {
  // Without a field or a candidate FindTarget sets nothing, and the loop tries again every 0.01 s
  // until a target appears or OnDisable stops the routine.
  while (!TargetItem()) {
    FindTarget();
    co_await platform::Seconds{0.01f};
  }
  IMarmaladeTargetable* t = TargetItem();
  if (!t) co_return;
  // Ends what is left of the launch, or of a paused earlier follow, so that two tweens do not move
  // the fly at once.
  platform::Tween::Kill(gameObject());
  platform::Ref<MarmaladeFly> self(this);
  platform::Tween::Follow(transform(), platform::Ref<platform::GameObject>(t->GetSceneObject()), 0.4f)
      .SetEase(platform::Ease::InOutBack)
      .OnUpdate([self] {
        if (self) self->CheckTargetUpdate();
      })
      .OnComplete([self] {
        if (self) self->ReachItem();
      })
      .SetTarget(gameObject());
  platform::Tween::Scale(transform(), {1.2f, 1.2f, 1.f}, 0.4f).SetTarget(gameObject());
  // A target destroyed outright (a thriving block grows over the item) ends the follow
  // without a word: the fly would hang in the air, and the turn with it. Look again then.
  const int mine = ++follows_;
  platform::Ref<platform::Component> followed = target_;
  co_await platform::Until{[self, mine, followed] {
    return !self || self->reachedTarget || self->follows_ != mine || !followed;
  }};
  // Only a target that vanished gets past this line. If CheckTargetUpdate gave up follow 1,
  // follows_ is already 2, so the routine holding 1 ends here and does not start a second search
  // beside the new one.
  if (!self || self->reachedTarget || self->follows_ != mine || !self->gameObject().activeInHierarchy()) co_return;
  platform::Tween::Kill(gameObject());
  Forget();
  StartRoutine(FindTargetLoop(), "FindTargetLoop");
}

void MarmaladeFly::CheckTargetUpdate() {
  IMarmaladeTargetable* t = TargetItem();
  const Item* it = t ? t->GetItem() : nullptr;
  // A target without an item only has to be active; one with an item must also not be in the
  // middle of its destruction.
  if (t && !(it && it->destroying) && t->GetSceneObject()->activeInHierarchy()) return;
  // Lost (destroyed by something else, or gone): look again; the old mark stays.
  platform::Tween::Pause(gameObject());
  Forget();
  // Makes the routine still waiting on this follow see a changed number and end. The paused tweens
  // are killed when the new loop has a target.
  ++follows_;
  StartRoutine(FindTargetLoop(), "FindTargetLoop");
}

// Searches in stages, each tried only if the one before found nothing: what the level asks for,
// items under ingredients, breakable obstacles, then any explodable item. Every stage passes
// through MarmaladeCondition, and the nearest survivor is marked and kept.
void MarmaladeFly::FindTarget() {
  Level::FieldBoard* f = PlayedField();
  if (!f) return;
  const ItemMarmalade* own = thisItem.get();
  auto ready = [&](std::vector<IMarmaladeTargetable*> raw) {
    return MarmaladeUtils::MarmaladeCondition(raw, &gameObject(), own);
  };
  auto squaresOf = [&](SquareTypes type) {
    std::vector<IMarmaladeTargetable*> out;
    for (Square* s : f->squaresArray)
      if (s && s->type == type) out.push_back(s);
    return out;
  };
  auto items = [](const std::vector<Item*>& list, auto keep) {
    std::vector<IMarmaladeTargetable*> out;
    for (Item* i : list)
      if (i && keep(i)) out.push_back(i);
    return out;
  };

  std::vector<IMarmaladeTargetable*> found;
  if (setJelly) {
    // Spread jelly: the cells not yet jelly.
    std::vector<IMarmaladeTargetable*> raw;
    for (Square* s : f->squaresArray)
      if (s && s->type != SquareTypes::NONE && s->type != SquareTypes::JellyBlock && s->item && s->item->Explodable())
        raw.push_back(s->item);
    found = ready(raw);
  } else {
    const std::string name = TargetName();
    if (name == "SolidBlock") found = ready(squaresOf(SquareTypes::SolidBlock));
    else if (name == "WireBlock") found = ready(squaresOf(SquareTypes::WireBlock));
    else if (name == "ThrivingBlock") found = ready(squaresOf(SquareTypes::ThrivingBlock));
    else if (name == "SugarSquare") found = ready(squaresOf(SquareTypes::SugarSquare));
    else if (name == "SpiralBlock") found = ready(items(f->GetItemsByType(ItemsTypes::SPIRAL), [](Item*) { return true; }));
    else if (name == "GoldSquare") found = ready(GoldCover(*f));
    else found = ready(items(f->GetLonelyItemsOrCage(), [](Item* i) { return ArgItems(i); }));
  }
  if (found.empty()) {
    // Help what the level asks to bring down (ingredients): the item under it.
    std::vector<IMarmaladeTargetable*> raw;
    for (Square* s : f->squaresArray) {
      Item* it = s ? s->item : nullptr;
      if (!it || it->Combinable || !it->GetComponent<TargetScripts::TargetSystem::TargetComponent>()) continue;
      Item* below = s->nextSquare ? s->nextSquare->item : nullptr;
      if (below && below->Explodable()) raw.push_back(below);
    }
    found = ready(raw);
  }
  if (found.empty()) {
    std::vector<IMarmaladeTargetable*> raw;
    for (Square* s : f->squaresArray) {
      // A hole lets nothing in either, but there is nothing on it to break.
      if (!s || s->IsNone() || !s->IsObstacle()) continue;
      // The sub-square decides: it must be destroyable and must now keep items out.
      const Square* top = s->GetSubSquare();
      if (!top->undestroyable && !top->canMoveIn) raw.push_back(s);
    }
    found = ready(raw);
    // Looser than ArgItems: falling or just created items count too, so that the fly still has
    // somewhere to land.
    if (found.empty()) found = ready(items(f->GetItems(false, nullptr, true), [](Item* i) { return i->Explodable(); }));
  }
  if (found.empty()) return;
  // On equal distances the earlier candidate wins: of 2.0, 1.5 and 1.5 the second is taken.
  auto nearest = std::min_element(found.begin(), found.end(), [this](auto* a, auto* b) {
    return DistanceTo(gameObject(), a) < DistanceTo(gameObject(), b);
  });
  IMarmaladeTargetable* chosen = *nearest;
  if (own && chosen->GetSceneObject() == &own->gameObject()) return;
  const platform::GameObject* mark = chosen->GetMarmaladeTarget();
  if (mark && mark != &gameObject()) return;
  chosen->SetMarmaladeTarget(&gameObject());
  SetTarget(chosen);
}

void MarmaladeFly::ReachItem() {
  IMarmaladeTargetable* t = TargetItem();
  if (t && t->GetSceneObject()->activeInHierarchy()) {
    auto* asItem = dynamic_cast<Item*>(t);
    auto makeJelly = [](Square* sq) {
      if (sq) sq->SetType(SquareTypes::JellyBlock, 1, SquareTypes::NONE, 1);
    };
    if (!asItem) {
      auto* sq = dynamic_cast<Square*>(t);
      if (sq) sq->DestroyBlock(true);
      if (setJelly) makeJelly(sq);
      reachedTarget = true;
      if (callback) callback();
    } else {
      // Done before the item is destroyed or changed, while its square can still be read from it.
      if (setJelly) makeJelly(asItem->square);
      // Set before the callback, so IsAnimationFinished already answers true if the callback asks.
      reachedTarget = true;
      if (callback) callback();
      // A target that already carries a kind is destroyed as it is, keeping its own kind. The
      // fly's kind is passed on only to a target of kind NONE or MULTICOLOR.
      const bool bonus = asItem->currentType != ItemsTypes::NONE && asItem->currentType != ItemsTypes::MULTICOLOR;
      if (nextItemType == ItemsTypes::NONE || bonus) {
        asItem->DestroyItem(true, true, thisItem.get(), false);
      } else {
        asItem->NextType(nextItemType);
        asItem->ChangeType([](Item* created) {
          if (created) created->DestroyItem(false, true, nullptr, false);
        }, false);
        asItem->DestroyItem(false, true, nullptr, false);
      }
    }
  }
  DestroyMarmalade();
}

void MarmaladeFly::DestroyMarmalade() {
  // The effect must be placed before SetActive(false) below, because OnDisable moves the fly back
  // to its resting pose and the landing position would be lost.
  if (explosionTemplate)
    if (platform::GameObject* fx = scene().Instantiate(*explosionTemplate, transform().position(), 0))
      platform::Destroy(fx, 1.f);
  turn::FindMatches();
  gameObject().SetActive(false);
}

bool MarmaladeFly::ArgItems(const Item* i) {
  return i && i->Explodable() && !i->needFall && !i->falling && !i->destroying && !i->JustCreatedItem();
}

// ---- The target --------------------------------------------------------------------------

IMarmaladeTargetable* MarmaladeFly::TargetItem() const {
  // target_ reads as null once the component is destroyed, so callers see a vanished target as no
  // target. The handle holds a Component, so the interface is recovered by a cast.
  platform::Component* c = target_.get();
  return c ? dynamic_cast<IMarmaladeTargetable*>(c) : nullptr;
}

void MarmaladeFly::SetTarget(IMarmaladeTargetable* t) {
  target_ = t ? dynamic_cast<platform::Component*>(t) : nullptr;
}

void MarmaladeFly::Forget() { target_ = nullptr; }

void MarmaladeFly::ClearMark() {
  // Only this fly's own mark is removed; a target since claimed by another fly keeps that claim.
  if (IMarmaladeTargetable* t = TargetItem(); t && t->GetMarmaladeTarget() == &gameObject()) t->SetMarmaladeTarget(nullptr);
}

}  // namespace Quillet::Scripts::Items
