/*
 * Resolves a multicolour item as a chain of coroutines. Check chooses the effect from the swap
 * partner's kind, while Destroy covers an item that is set off without one. A plain partner or
 * monster leads to DestroyColor, a bonus partner to SetTypeByColor, and both walk their targets
 * through IterateItems; two multicolour items clear the field by columns instead. Check ignores
 * further calls while resolving_ is set, and InitItem clears that flag. The routines wait between
 * hits, so what must outlive a wait is held in a Ref and tested again before use.
 */
#include "items/ItemMulticolor.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/ItemMarmalade.h"
#include "items/ItemTurnLink.h"
#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

#include <algorithm>
#include <memory>

namespace Quillet::Scripts::Items {

using platform::Ref;
using platform::Vector3;

namespace {
bool IsStripedKind(ItemsTypes t) { return t == ItemsTypes::VERTICAL_STRIPED || t == ItemsTypes::HORIZONTAL_STRIPED; }

bool Active(const Item* it) { return it && it->gameObject().activeInHierarchy(); }

// The controller's field comes first, then the item's own, then its square's. The result can be
// null, so the sweeps test it.
Level::FieldBoard* CurrentField(const Item& item) {
  if (auto* lm = turn::Controller(); lm && lm->field()) return lm->field();
  if (item.field) return item.field;
  return item.square ? item.square->field : nullptr;
}
}  // namespace

// ---- Lightning -------------------------------------------------------------------------

void Lightning::Awake() {
  line = GetComponent<platform::LineRenderer>();
  if (!line) line = gameObject().AddComponent<platform::LineRenderer>();
}

void Lightning::StartLightning() {
  if (!line) Awake();
  StartRoutine(Flicker(), "Lightning");
}

void Lightning::Kill() { platform::Destroy(&gameObject()); }

// The loop has no exit: it redraws every 0.05 s until Kill destroys the object. Start and end
// point are read anew on each pass.
platform::Routine Lightning::Flicker() {
  constexpr int kPoints = 6;
  for (int frame = 0;; ++frame) {
    const platform::Vector2 d = endPoint - startPoint;
    // The drag across the line is a perpendicular of length 0.15: for d = (3, 0) it is (0, 0.15).
    const platform::Vector2 across = platform::Vector2(-d.y, d.x).normalized() * 0.15f;
    line->SetPositionCount(kPoints);
    for (int i = 0; i < kPoints; ++i) {
      const float t = float(i) / float(kPoints - 1);
      platform::Vector2 p = startPoint + d * t;
      // The two ends stay fixed and the four inner points zigzag. In frame 0 point 1 shifts by
      // +0.15 and point 2 by -0.15; frame 1 swaps the signs, which makes the flicker.
      if (i > 0 && i < kPoints - 1) p = p + across * float(((i + frame) % 2) * 2 - 1);
      line->SetPosition(size_t(i), {p.x, p.y, -0.5f});
    }
    co_await platform::Seconds{0.05f};
  }
}

// ---- The multicolour item --------------------------------------------------------------

ItemMulticolor::ItemMulticolor() : ItemKind(ItemsTypes::MULTICOLOR) {}

void ItemMulticolor::Configure(platform::Settings& s) {
  ItemKind::Configure(s);
  s.Read("LightningTemplate", LightningTemplate);
}

// Without this reset, an item initialised again after a sweep would still have resolving_ set, and
// Check would ignore its swaps.
void ItemMulticolor::InitItem() {
  ItemKind::InitItem();
  resolving_ = false;
  jellySpread = false;
}

void ItemMulticolor::Check(Item* item1, Item* item2) {
  if (resolving_) return;
  // Puts the partner in item2 whichever side this item came in on: Check(partner, this) turns
  // item2 into the partner, and Check(this, this) leaves it null.
  if (item2 == this) item2 = item1 != this ? item1 : nullptr;
  auto isJelly = [](const Item* i) { return i && i->square && i->square->type == SquareTypes::JellyBlock; };
  // Jelly under either item is enough. The flag is stored because IterateItems and the column
  // sweep read it later, between their waits.
  jellySpread = isJelly(item1) || isJelly(item2);
  // A monster is no Combinable item, yet the swap stands; it is resolved like a plain
  // partner below rather than spending the move on nothing.
  if (item2 && !item2->Combinable && item2->currentType != ItemsTypes::MULTICOLOR &&
      item2->currentType != ItemsTypes::Monster)
    return;
  destroying = true;
  if (!item2) return;
  switch (item2->currentType) {
    case ItemsTypes::NONE:
    case ItemsTypes::Monster: {
      // The partner goes first, so that the colour's sweep finds it already going
      // (it gives no score pop-up). A monster has no colour of its own: the sweep takes
      // a drawn one, as for a multicolour item set off without a partner.
      const int c = item2->currentType == ItemsTypes::Monster ? DrawnColour() : item2->color();
      item2->DestroyItem(false, true, nullptr, false);
      DestroyColor(c);
      break;
    }
    case ItemsTypes::MULTICOLOR: {
      // This branch doesn't pass through DestroyColor, so the flags are raised here by hand. The
      // partner's destroying flag also keeps the column sweep from collecting it again.
      resolving_ = true;
      destroyRoutineStarted = true;
      item2->destroying = true;
      item2->destroyRoutineStarted = true;
      item2->SmoothDestroy();
      // The callback runs after the last column, many waits later, so it holds Refs rather than
      // raw pointers. Comparing a with self finds the partner in either order of the arguments.
      Ref<Item> a(item1), b(item2);
      Ref<ItemMulticolor> self(this);
      DestroyDoubleMulticolor(item1 && item1->square ? item1->square->col : 0, [a, b, self] {
        Item* other = a.get() == self.get() ? b.get() : a.get();
        if (Active(other)) other->SmoothDestroy();
        // The resolving item leaves with the sweep.
        if (self && Active(self.get())) self->SmoothDestroy();
      });
      break;
    }
    case ItemsTypes::MARMALADE:
    case ItemsTypes::PACKAGE:
    case ItemsTypes::VERTICAL_STRIPED:
    case ItemsTypes::HORIZONTAL_STRIPED:
      resolving_ = true;
      destroyRoutineStarted = true;
      if (auto* lm = turn::Controller()) lm->StartRoutine(SetTypeByColor(Ref<Item>(item2)), "SetTypeByColor");
      else StartRoutine(SetTypeByColor(Ref<Item>(item2)), "SetTypeByColor");
      break;
    default:
      break;
  }
}

void ItemMulticolor::Destroy(Item* item1, Item* item2) {
  // With a second item the call only fades item1; no sweep starts from here.
  if (item2) {
    if (Active(item1)) item1->SmoothDestroy();
    return;
  }
  if (square && square->type == SquareTypes::WireBlock) square->DestroyBlock(true);
  if (turn::State() == GameState::PreWinAnimations)
    if (Level::FieldBoard* f = CurrentField(*this)) {
      auto plain = std::find_if(f->squaresArray.begin(), f->squaresArray.end(), [](const Blocks::Square* s) {
        return s && s->item && s->item->currentType == ItemsTypes::NONE;
      });
      if (plain != f->squaresArray.end()) Check(item1 ? item1 : this, (*plain)->item);
    }
  // The colour comes from the item whose explosion hit this one, which DestroyColor and others
  // record in explodedItem; without one it is drawn.
  Item* by = explodedItem.get();
  DestroyColor(by ? by->color() : DrawnColour());
}

int ItemMulticolor::DrawnColour() {
  // The level's last colour is never drawn.
  auto* lm = turn::Controller();
  const int limit = lm && lm->levelData ? lm->levelData->colorLimit : 5;
  // The upper bound is exclusive: a colorLimit of 6 gives Range(0, 5), so 0 to 4. The max keeps
  // the range from being empty, so a limit of 1 or less gives 0.
  return platform::Random::Range(0, std::max(1, limit - 1));
}

// The targets are collected once, before the first wait, so items that take on the colour later
// are not hit. SetTypeByColor calls this after its conversion, which makes it collect the colour's
// items afresh.
void ItemMulticolor::DestroyColor(int color) {
  turn::PlaySound("colorBombExpl");
  resolving_ = true;
  destroying = true;
  // A restarted destruction (the turn loop's wait) must not set this item off again.
  destroyRoutineStarted = true;
  std::vector<Item*> items;
  if (Level::FieldBoard* f = CurrentField(*this))
    for (Item* it : f->GetItemsByColor(color))
      if (it != this) items.push_back(it);
  auto hit = [this](Item* it) {
    CreateLightning(transform().position(), it->transform().position());
    if (!Active(it)) return;
    // Under wire only the wire is hit; the item itself is not destroyed by this sweep.
    if (it->square && it->square->type == SquareTypes::WireBlock) {
      it->square->DestroyBlock(true);
    } else {
      // Must be set before DestroyItem, since a destruction may read it, as Destroy above does to
      // choose its colour.
      it->explodedItem = this;
      it->DestroyItem(true, true, this, true);
    }
  };
  // This item fades only after the whole walk, because the walk runs as its routine and each
  // lightning starts from its position.
  auto finished = [this] {
    turn::FindMatches();
    if (gameObject().activeInHierarchy()) SmoothDestroy();
  };
  StartRoutine(IterateItems(std::move(items), hit, finished), "DestroyColor");
}

platform::Routine ItemMulticolor::IterateItems(std::vector<Item*> items, std::function<void(Item*)> iterateItem,
                                               std::function<void()> onFinished) {
  // Targets can vanish during the waits, so each one is looked up again through its Ref just
  // before its turn.
  std::vector<Ref<Item>> refs(items.begin(), items.end());
  // Five active items are hit as 2, 2 and 1, with 0.2 s after each full pair and 0.2 s at the end,
  // 0.6 s in all. A single item makes the pair size 1, and the max keeps the modulo below from
  // dividing by zero on an empty list.
  const int pair = std::max(1, std::min(int(refs.size()), 2));
  int processed = 0;
  for (Ref<Item>& r : refs) {
    Item* it = r.get();
    if (!Active(it)) continue;
    // Skipped items don't count, so a gone target causes no extra pause.
    ++processed;
    // Jelly is laid before the callback, while the item still has its square; the hit may take it
    // away.
    if (jellySpread && it->square) it->square->SetType(SquareTypes::JellyBlock, 1, SquareTypes::NONE, 1);
    if (iterateItem) iterateItem(it);
    if (processed % pair == 0) co_await platform::Seconds{0.2f};
  }
  co_await platform::Seconds{0.2f};
  // Runs for an empty list too; SetTypeByColor relies on this to see its walk end.
  if (onFinished) onFinished();
}

platform::Routine ItemMulticolor::SetTypeByColor(Ref<Item> item2) {
  Ref<ItemMulticolor> self(this);
  if (!item2) co_return;
  // Kind, colour and targets are all read before item2 is destroyed below, because its state can't
  // be relied on after that.
  const ItemsTypes kind = item2->currentType;
  const int color = item2->color();
  std::vector<Item*> items;
  if (Level::FieldBoard* f = CurrentField(*this))
    for (Item* it : f->GetItemsByColor(color))
      if (it != this && it->currentType == ItemsTypes::NONE) items.push_back(it);
  // A temporary object that the converted items receive as their marmaladeTarget. It has to last
  // until the walk is over, so it is destroyed only then.
  Ref<platform::GameObject> marker(scene().CreateObject("multicolor conversion"));
  item2->DestroyItem(false, true, nullptr, false);
  // Shared by the finished callback and the wait below, which belong to two different routines.
  auto done = std::make_shared<bool>(false);
  auto convert = [self, kind, marker](Item* it) {
    if (it->destroying) return;
    ItemsTypes k = kind;
    // Each item draws its own direction, so one vertical partner can yield both vertical and
    // horizontal items.
    if (IsStripedKind(k))
      k = platform::Random::Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPED : ItemsTypes::HORIZONTAL_STRIPED;
    it->NextType(k);
    it->marmaladeTarget = marker.get();
    if (self) self->CreateLightning(self->transform().position(), it->transform().position());
    it->ChangeType(nullptr, false);
  };
  auto finished = [done, marker] {
    *done = true;
    if (marker) platform::Destroy(marker.get());
  };
  StartRoutine(IterateItems(std::move(items), convert, finished), "SetTypeByColor");
  // The walk runs on this item and may never finish if the item goes, so the wait also ends when
  // it is gone or inactive.
  co_await platform::Until{[done, self] { return *done || !self || !self->gameObject().activeInHierarchy(); }};
  // Covers the early end of the wait, where the finished callback has not removed the marker.
  if (marker) platform::Destroy(marker.get());
  if (!self || !self->gameObject().activeInHierarchy()) co_return;
  // Marmalade partners need no second sweep: matches are searched and this item fades. For the
  // other kinds DestroyColor hits the colour again, which sets off the converted items.
  if (kind == ItemsTypes::MARMALADE) {
    turn::FindMatches();
    self->SmoothDestroy();
  } else {
    self->DestroyColor(color);
  }
}

void ItemMulticolor::DestroyDoubleMulticolor(int, std::function<void()> callback) {
  StartRoutine(DestroyDoubleBombCor(std::move(callback)), "DestroyDoubleBomb");
}

platform::Routine ItemMulticolor::DestroyDoubleBombCor(std::function<void()> callback) {
  for (int c = 0;; ++c) {
    auto* lm = turn::Controller();
    Level::FieldBoard* f = CurrentField(*this);
    // A missing controller or field ends the sweep early, but the callback still runs, so the two
    // multicolour items are still faded.
    if (!lm || !f || c >= f->fieldData.maxCols) break;
    std::vector<Item*> items;
    // Each column is read when its turn comes, since clearing the earlier ones may have changed
    // it. Items already being destroyed are left alone.
    for (Item* it : lm->GetColumn(c))
      if (it && it != this && !it->destroying) items.push_back(it);
    for (Item* it : items) {
      it->globalExplEffect = true;
      if (auto* marmalade = it->GetComponent<ItemMarmalade>()) marmalade->noMarmaladeLaunch = true;   // no flies
      CreateLightning(transform().position(), it->transform().position());
      if (jellySpread && it->square) it->square->SetType(SquareTypes::JellyBlock, 1, SquareTypes::NONE, 1);
    }
    turn::ReportItems(items);
    auto finished = turn::DestroyThroughPipeline(items);
    // The next column waits until the pipeline reports this one done, plus 0.1 s.
    co_await platform::Until{finished};
    co_await platform::Seconds{0.1f};
  }
  if (callback) callback();
}

void ItemMulticolor::CreateLightning(Vector3 pos1, Vector3 pos2) {
  // The template is loaded on first use and kept. Without a usable template there is just no
  // effect; the hits themselves go on.
  if (!lightning_ && !LightningTemplate.empty() && platform::Resources::Exists(LightningTemplate))
    lightning_ = platform::Resources::LoadTemplate(LightningTemplate);
  if (!lightning_) return;
  platform::GameObject* fx = scene().Instantiate(*lightning_, Vector3{}, 0);
  if (!fx) return;
  if (auto* l = fx->GetComponent<Lightning>()) {
    // Both ends are set before the start because Flicker draws from them.
    l->startPoint = {pos1.x, pos1.y};
    l->endPoint = {pos2.x, pos2.y};
    l->StartLightning();
    l->Invoke([l] { l->Kill(); }, 0.5f);
  } else {
    platform::Destroy(fx, 0.5f);
  }
}

}  // namespace Quillet::Scripts::Items
