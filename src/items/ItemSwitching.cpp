// Swapping: a drag picks a neighbour, the two items exchange places in the model at once
// and in the picture over 0.2 s; the swap stands when it makes a match, forms a bonus
// pair, moves a multicolour item or uses the free move, and goes back otherwise.
#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/GameBlocker.h"
#include "items/Item.h"
#include "items/ItemTurnLink.h"
#include "turn/LevelManager.h"
#include "matching/CombineManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Render.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Quillet::Scripts::Items {

using platform::Vector2;
using platform::Vector3;
using System::Combiner::Combine;

namespace {
constexpr float kSwapSpeed = 5.f;  // one motion takes 1 / 5 s

Vector3 LerpClamped(Vector3 a, Vector3 b, float t) { return Vector3::Lerp(a, b, std::clamp(t, 0.f, 1.f)); }

bool IsBonusOrMonster(ItemsTypes t) {
  const int k = int(t);
  return (k >= int(ItemsTypes::MULTICOLOR) && k <= int(ItemsTypes::HORIZONTAL_STRIPED)) || t == ItemsTypes::Monster;
}

System::Combiner::CombineManager& Matcher() {
  auto* lm = turn::Controller();
  if (lm && lm->combineManager) return *lm->combineManager;
  static System::Combiner::CombineManager own;
  return own;
}

// Runs a swap routine on the level controller's object (on the item without one).
void RunOnController(Item& item, platform::Routine r, const char* name) {
  if (auto* lm = turn::Controller()) lm->StartRoutine(std::move(r), name);
  else item.StartRoutine(std::move(r), name);
}
}  // namespace

Vector3 Item::GetMousePosition() {
  const Vector2 p = platform::Input::mousePosition();
  if (platform::Camera* cam = platform::Camera::main()) {
    Vector3 w = cam->ScreenToWorldPoint({p.x, p.y, 0});
    return {w.x, w.y, 0};
  }
  return {p.x, p.y, 0};
}

void Item::ResetDrag() {
  dragThis = false;
  switchDirection = {};
  neighborSquare = nullptr;
  switchItem.reset();
  turn::SetDragBlocked(false);
}

bool Item::ContainsBoth(ItemsTypes type1, ItemsTypes type2) const {
  const Item* other = switchItem.get();
  if (!other) return false;
  return (currentType == type1 && other->currentType == type2) || (currentType == type2 && other->currentType == type1);
}

bool Item::NotContainsBoth(ItemsTypes type1, ItemsTypes type2) const {
  const Item* other = switchItem.get();
  return currentType != type1 && (!other || other->currentType != type2);
}

namespace {
// The two kinds form a bonus combination by themselves.
template <class A>
bool IsSwitchBonusPair(const A& a, const A& b) {
  const ItemsTypes t1 = a.currentType, t2 = b.currentType;
  if (t1 == ItemsTypes::MULTICOLOR || t2 == ItemsTypes::MULTICOLOR) {
    if (a.Combinable || b.Combinable) return true;
    if (t1 == ItemsTypes::MULTICOLOR && t2 == ItemsTypes::MULTICOLOR) return true;
  }
  if (t1 == ItemsTypes::NONE) return false;
  for (ItemsTypes t : {t1, t2})
    if (t == ItemsTypes::Monster || t == ItemsTypes::TimeBomb || t == ItemsTypes::INGREDIENT) return false;
  if (t2 == ItemsTypes::NONE) return false;
  return a.Combinable && b.Combinable;
}

// The pairs that are never swapped (either order).
template <class A>
bool ForbiddenPair(const A& a, const A& b) {
  using T = ItemsTypes;
  static const std::pair<T, T> pairs[] = {
      {T::MULTICOLOR, T::INGREDIENT}, {T::MULTICOLOR, T::SPIRAL},     {T::TimeBomb, T::TimeBomb},
      {T::Monster, T::Monster},       {T::Monster, T::TimeBomb},      {T::MULTICOLOR, T::TimeBomb},
      {T::Monster, T::SPIRAL},        {T::Monster, T::INGREDIENT},    {T::Monster, T::PACKAGE},
      {T::Monster, T::HORIZONTAL_STRIPED}, {T::Monster, T::VERTICAL_STRIPED}, {T::Monster, T::MARMALADE}};
  for (auto [x, y] : pairs)
    if ((a.currentType == x && b.currentType == y) || (a.currentType == y && b.currentType == x)) return true;
  return false;
}

// What the swap's verdict reads of an item, taken when the swap starts: a falling line
// may take either item (back to the pool, and out again as another) while they glide.
struct SwapSide {
  ItemsTypes currentType;
  bool Combinable, CombinableWithBonus;
  explicit SwapSide(const Item& i)
      : currentType(i.currentType), Combinable(i.Combinable), CombinableWithBonus(i.CombinableWithBonus) {}
};

// The swap's verdict once the two stand exchanged in the model; `matched`: the exchange
// made a match at either cell.
bool SwapStands(const SwapSide& dragged, const SwapSide& other, bool matched, bool freeMove) {
  const ItemsTypes t1 = dragged.currentType, t2 = other.currentType;
  const bool reason = matched || IsSwitchBonusPair(dragged, other) || freeMove || t1 == ItemsTypes::MULTICOLOR ||
                      t2 == ItemsTypes::MULTICOLOR;
  const bool lonelyBonus = !matched && (IsBonusOrMonster(t1) || IsBonusOrMonster(t2)) &&
                           (!dragged.CombinableWithBonus || !other.CombinableWithBonus);
  return reason && !ForbiddenPair(dragged, other) && !lonelyBonus;
}

// The matches through an item's square, as the swap and a landing see them.
std::vector<Combine> MatchesAround(Item& item) {
  std::vector<Combine> out;
  if (!item.square) return out;
  std::vector<Item*> items = item.square->FindMatchesAround(System::Combiner::FindSeparating::NONE, 3);
  if (items.empty()) return out;
  auto& cm = Matcher();
  Combine* c = cm.NewCombine();
  c->ConvertToCombine(&items);
  System::Combiner::CombineMap map;
  for (Item* i : c->items) map.Set(i, c);
  for (Combine* r : cm.CheckCombines(map, {c}))
    if (r) out.push_back(*r);
  return out;
}
}  // namespace

bool Item::IsSwitchBonus() const {
  const Item* other = switchItem.get();
  return other && IsSwitchBonusPair(*this, *other);
}

std::vector<Combine> Item::GetMatchesAround() {
  std::vector<Combine> out = MatchesAround(*this);
  if (auto* lm = turn::Controller()) lm->combo += int(out.size());
  return out;
}

bool Item::WouldSwapStand(Item& other) {
  Blocks::Square* from = square;
  Blocks::Square* to = other.square;
  if (!from || !to || &other == this || from->item != this || to->item != &other) return false;
  if (!from->CanGoOut() || !to->CanGoOut()) return false;
  // One of the cross neighbours (GetAllNeghborsCross), asked without making the list.
  bool around = false;
  for (Blocks::Square* n : {from->GetNeighborBottom(), from->GetNeighborTop(), from->GetNeighborLeft(),
                            from->GetNeighborRight()})
    around = around || (n == to && !n->IsNone());
  if (!around) return false;
  // The combinations the question makes are given back to the matcher afterwards.
  auto& cm = Matcher();
  const size_t mark = cm.ArenaMark();
  from->PlaceItem(&other);
  to->PlaceItem(this);
  square = to;
  other.square = from;
  const bool matched = !MatchesAround(*this).empty() || !MatchesAround(other).empty();
  square = from;
  other.square = to;
  from->PlaceItem(this);
  to->PlaceItem(&other);
  cm.ReleaseArena(mark);
  return SwapStands(SwapSide(*this), SwapSide(other), matched, false);
}

// While the tutorial shows its move, that swap is the only one: both items are the
// tutorial's (the hand's item and the neighbour it moves onto).
static bool TutorialAllows(const Item& dragged, const Item& other) {
  if (Core::LevelManager::GetGameStatus() != GameState::Tutorial) return true;
  return dragged.tutorialUsableItem && other.tutorialUsableItem;
}

// The neighbour a drag vector points to (it points against the finger), and the
// direction chosen; none for short or exactly diagonal drags.
static Blocks::Square* PickNeighbour(Item& item, Vector3 delta) {
  if (!item.square) return nullptr;
  if (std::fabs(delta.x) > std::fabs(delta.y)) item.switchDirection.x = delta.x > 0 ? 1.f : -1.f;
  else if (std::fabs(delta.y) > std::fabs(delta.x)) item.switchDirection.y = delta.y > 0 ? 1.f : -1.f;
  if (item.switchDirection.x > 0) return item.square->GetNeighborLeft();
  if (item.switchDirection.x < 0) return item.square->GetNeighborRight();
  if (item.switchDirection.y > 0) return item.square->GetNeighborBottom();
  if (item.switchDirection.y < 0) return item.square->GetNeighborTop();
  return nullptr;
}

void Item::SwitchDirection(Vector3 delta) {
  deltaPos = delta;
  if (Vector2(delta.x, delta.y).magnitude() <= 0.1f) return;
  turn::SetDragBlocked(true);
  switchItem.reset();
  neighborSquare = PickNeighbour(*this, delta);
  if (neighborSquare) switchItem = neighborSquare->item.get();
  if (!neighborSquare || !switchItem) {
    ResetDrag();
    return;
  }
  if (!neighborSquare->CanGoOut() || !TutorialAllows(*this, *switchItem)) {
    ResetDrag();
    return;
  }
  RunOnController(*this, Switching(), "Switching");
}

void Item::ConstraintSwitchDirection(Vector3 direction) {
  if (Vector2(direction.x, direction.y).magnitude() <= 0.1f) return;
  turn::SetDragBlocked(true);
  switchItem.reset();
  switchDirection = {};
  // A drag vector points against the motion.
  neighborSquare = PickNeighbour(*this, -direction);
  if (neighborSquare) switchItem = neighborSquare->item.get();
  if (!neighborSquare || !switchItem || !TutorialAllows(*this, *switchItem)) {
    ResetDrag();
    return;
  }
  RunOnController(*this, ConstraintSwitching(), "ConstraintSwitching");
}

namespace {
// Both items glide to each other's place: the dragged one in front. When one of them goes
// meanwhile (a thriving block grows over it), the other still glides all the way: left
// where it was, it would rest off its cell and never fall again.
platform::Routine SwapMotion(platform::Ref<Item> dragged, platform::Ref<Item> other, Vector3 from, Vector3 to,
                             bool back) {
  const float startTime = platform::Time::time();
  float dist = 0;
  do {
    co_await platform::NextFixedStep{};
    if (!dragged && !other) co_return;
    dist = (platform::Time::time() - startTime) * kSwapSpeed;
    const Vector3 near = to + Vector3{0, 0, -0.3f};
    const Vector3 far = to + Vector3{0, 0, -0.2f};
    if (!back) {
      if (dragged) dragged->transform().SetPosition(LerpClamped(from, near, dist));
      if (other) other->transform().SetPosition(LerpClamped(far, from, dist));
    } else {
      if (dragged) dragged->transform().SetPosition(LerpClamped(near, from, dist));
      if (other) other->transform().SetPosition(LerpClamped(from, far, dist));
    }
  } while (dist < 1);
}

}  // namespace

// Steps 9 and 11-13 of both swap routines: staging, bonus placement, destruction. Either
// item may have been taken by a falling line (and be back in the pool, or out again as
// another item) by now: each is used only through its handle, the sides' kinds as they
// were when the swap started, and the combinations' items only while still in their life.
static platform::Routine AfterAcceptedSwap(platform::Ref<Item> self, platform::Ref<Item> other, SwapSide selfSide,
                                           SwapSide otherSide, std::vector<Combine> combines2,
                                           std::vector<platform::Ref<Item>> lined, bool callCheck) {
  if (self && other) self->BonusesAnimation(self.get(), other.get());
  // The combination waits for the fall blockers of those still playing, not for the one
  // it has just put on its own item (that one goes only with the item): waiting for it
  // would hold the swap until the blocker's guard gives up.
  auto othersBlock = [self] { return turn::StopFallByOthers(self.get()); };
  if (othersBlock()) co_await platform::While{othersBlock};
  // Two bonuses swapped fire each other. One made by the last turn may still carry the
  // protection from the combination that made it; that protects it from its own cascade,
  // not from the player's next swap, which would otherwise leave it standing with its
  // fall blocker holding every fall.
  if (callCheck && self && other && self->currentType != ItemsTypes::NONE && other->currentType != ItemsTypes::NONE) {
    self->dontDestroyForThisCombine = false;
    other->dontDestroyForThisCombine = false;
  }
  // A pair fires only while both are still on the field: when a falling line has taken
  // either meanwhile (back in the pool), the one left stays as it is, and its fall
  // blocker goes.
  auto onField = [](const platform::Ref<Item>& i) { return i && i->gameObject().activeInHierarchy(); };
  if (callCheck && self && other) {
    if (onField(self) && onField(other)) self->Check(self.get(), other.get());
    else if (onField(self))
      if (auto* blocker = self->GetComponent<GameBlocker>()) self->scene().Destroy(blocker);
  }
  auto* lm = turn::Controller();
  for (const Combine& c : combines2) {
    if (c.nextType == ItemsTypes::NONE || !lm) continue;
    Item* dragged = lm->lastDraggedItem.get();
    Item* switched = lm->lastSwitchedItem.get();
    if (dragged && c.color == dragged->color()) dragged->NextType(c.nextType);
    else if (switched && c.color == switched->color()) switched->NextType(c.nextType);
  }
  if (selfSide.currentType != ItemsTypes::NONE && otherSide.currentType != ItemsTypes::NONE &&
      selfSide.CombinableWithBonus && otherSide.CombinableWithBonus) {
    turn::CheckTargetItemsAfterDestroy();
    Item::CheckAndChangeTypesOnField(self ? self->field : nullptr);
    co_return;
  }
  std::vector<Item*> items;
  for (const platform::Ref<Item>& i : lined)
    if (Item* it = i.get()) items.push_back(it);
  turn::FindMatches();
  if (!items.empty()) {
    auto done = turn::DestroyThroughPipeline(items);
    co_await platform::Until{done};
  }
  turn::CheckTargetItemsAfterDestroy();
  Item::CheckAndChangeTypesOnField(self ? self->field : nullptr);
}

namespace {
// The dragged item moves onto `to` and the other item onto `from`, in the model at once;
// the matches both items then stand in, with handles to their items.
std::vector<Combine> ExchangeInModel(Item& dragged, Item& other, Blocks::Square* from, Blocks::Square* to) {
  to->SetItem(&dragged);
  from->SetItem(&other);
  other.square = from;
  dragged.square = to;
  std::vector<Combine> combines = dragged.GetMatchesAround();
  for (Combine& c : other.GetMatchesAround()) combines.push_back(std::move(c));
  return combines;
}

// The combinations' items, once each, as handles.
std::vector<platform::Ref<Item>> LinedItems(const std::vector<Combine>& combines) {
  std::vector<platform::Ref<Item>> out;
  std::vector<Item*> seen;
  for (const Combine& c : combines)
    for (Item* i : c.items)
      if (i && std::find(seen.begin(), seen.end(), i) == seen.end()) seen.push_back(i), out.emplace_back(i);
  return out;
}
}  // namespace

platform::Routine Item::Switching() {
  platform::Ref<Item> self(this);
  turn::ClearMonsterActionState();
  if (switchDirection == Vector3{} || !neighborSquare || !switchItem) {
    if (switchDirection == Vector3{} && !neighborSquare) ResetDrag();
    co_return;
  }
  platform::Ref<Item> other = switchItem;
  const SwapSide selfSide(*this), otherSide(*other);
  Blocks::Square* backup0 = square;
  Blocks::Square* backup1 = neighborSquare;
  // Tentative exchange in the model.
  std::vector<Combine> combines2 = ExchangeInModel(*this, *other, backup0, backup1);
  std::vector<platform::Ref<Item>> lined = LinedItems(combines2);

  const Vector3 startPos = transform().position();
  const Vector3 target = backup1->WorldPosition();
  turn::PlaySound("swish");
  co_await SwapMotion(self, other, startPos, target, false);

  // The verdict stands on what the swap started with, even when a falling line took
  // either item while they glided.
  const bool accepted = SwapStands(selfSide, otherSide, !combines2.empty(), turn::FreeMoveActive());

  if (!accepted) {
    // Back only when both still stand where the exchange put them: one that a side fall
    // or a refill took while they glided is elsewhere now, and putting it back would leave
    // two cells naming one item. Then each stays where the field has it.
    const bool bothStand = self && other && square == backup1 && backup1->item == this && other->square == backup0 &&
                           backup0->item == other.get() && other->gameObject().activeInHierarchy();
    turn::PlaySound("wrongMatch");
    if (!bothStand) {
      if (self) self->ResetDrag();
      else turn::SetDragBlocked(false);
      co_return;
    }
    square = backup0;
    backup0->SetItem(this);
    other->square = backup1;
    backup1->SetItem(other.get());
    co_await SwapMotion(self, other, startPos, target, true);
    if (self) self->ResetDrag();
    else turn::SetDragBlocked(false);
    co_return;
  }

  turn::CountMove(true);
  if (auto* lm = turn::Controller()) {
    lm->lastDraggedItem = self;
    lm->lastSwitchedItem = other;
    ++lm->acceptedSwaps;
  }
  co_await AfterAcceptedSwap(self, other, selfSide, otherSide, std::move(combines2), std::move(lined), true);
  if (self && self->switchDirection == Vector3{} && !self->neighborSquare) self->ResetDrag();
}

platform::Routine Item::ConstraintSwitching() {
  platform::Ref<Item> self(this);
  if (switchDirection == Vector3{} || !neighborSquare || !switchItem) {
    if (switchDirection == Vector3{} && !neighborSquare) ResetDrag();
    co_return;
  }
  platform::Ref<Item> other = switchItem;
  const SwapSide selfSide(*this), otherSide(*other);
  const bool consumesMove = currentType != ItemsTypes::Monster;
  Blocks::Square* backup0 = square;
  Blocks::Square* backup1 = neighborSquare;
  std::vector<Combine> combines2 = ExchangeInModel(*this, *other, backup0, backup1);
  std::vector<platform::Ref<Item>> lined = LinedItems(combines2);

  const Vector3 startPos = transform().position();
  co_await SwapMotion(self, other, startPos, backup1->WorldPosition(), false);

  turn::CountMove(consumesMove);
  if (auto* lm = turn::Controller()) {
    lm->lastDraggedItem = self;
    lm->lastSwitchedItem = other;
    ++lm->acceptedSwaps;
  }
  co_await AfterAcceptedSwap(self, other, selfSide, otherSide, std::move(combines2), std::move(lined), false);
  if (self && self->switchDirection == Vector3{} && !self->neighborSquare) self->ResetDrag();
}

platform::Routine Item::DirectionAnimation(std::function<void()> callback) {
  platform::Ref<Item> self(this);
  constexpr float kDuration = 0.5f;
  const Vector3 start = transform().localPosition();
  const Vector2 dir = square ? square->direction : Vector2{0, -1};
  const Vector3 peak = start + Vector3{dir.x, dir.y, 0} * 0.1f;
  const float begin = platform::Time::time();
  for (;;) {
    co_await platform::NextFixedStep{};
    const float elapsed = platform::Time::time() - begin;
    if (elapsed >= kDuration) break;
    if (!self || !square || falling || needFall || destroying || destroyNext || turn::DragBlocked()) {
      if (self) transform().SetLocalPosition(start);
      if (callback) callback();
      co_return;
    }
    if (elapsed > kDuration / 10 && callback) callback();
    // Out to the peak in 0.25 s, back in the next 0.25 s (ping-pong).
    const float half = kDuration / 2;
    const float t = elapsed <= half ? elapsed / half : (kDuration - elapsed) / half;
    transform().SetLocalPosition(Vector3::Lerp(start, peak, std::clamp(t, 0.f, 1.f)));
  }
  if (self) transform().SetLocalPosition(start);
}

}  // namespace Quillet::Scripts::Items
