/*
 * Runs one cell of a field: its neighbour lookups, its stack of block layers, its place in the
 * fall structure, the item standing on it and the small sprites drawn around it. The field's grid
 * resolves neighbours, and the links built from them (nextSquare and the upstream lists) decide
 * where an item drops and whether something can still arrive from above. Emptying an entry cell
 * through SetItem starts a routine that draws the next item from the pool. Destroying a block
 * takes off one layer, recomputes the cell's type and may start that refill too. Changes to the
 * item or the layers end in Changed, which moves the field's change count on. Teleport links and
 * borders must exist before SetDirection, because nextSquare is worked out from them there.
 */
#include "board/Square.h"

#include "board/AutoBlock.h"
#include "board/FieldBoard.h"
#include "targets/AnimateItems.h"
#include "board/SubSquare.h"
#include "items/Item.h"
#include "items/ObjectPooler.h"
#include "level/AssetRef.h"
#include "turn/LevelManager.h"
#include "platform/Audio.h"
#include "platform/DebugLogKeeper.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "level/TargetComponent.h"

#include <algorithm>
#include <cmath>

namespace Quillet::Scripts::Blocks {

using Core::LevelManager;
using Items::Item;
using platform::Vector2;
using platform::Vector3;

namespace {
// A world z, unlike the layer offsets in AddLayer, which are local to the cell.
constexpr float kItemZ = -0.2f;
// These vectors have y pointing up while rows count downward, so kDown goes with row + 1 in the
// neighbour lookups.
constexpr Vector2 kDown{0, -1}, kUp{0, 1}, kLeft{-1, 0}, kRight{1, 0};

// Null while there is no level manager; the functions below test for that and fall back to
// defaults.
LevelManager* Controller() { return LevelManager::THIS.get(); }
GameState State() { return LevelManager::GetGameStatus(); }

bool FallingLog() {
  auto* lm = Controller();
  return lm && lm->DebugSettings.FallingLog;
}

// A missing cell and an empty one both give -1, so neither matches a real colour.
int ColorOf(const Square* sq) { return sq && sq->item ? sq->item->color() : -1; }

// Signed angle in degrees from a to b (counter-clockwise positive).
float SignedAngle(Vector2 a, Vector2 b) {
  // Cross product over dot product, so the vectors need not have unit length. From kDown to kRight
  // the cross is 1 and the dot 0, which gives 90; from kDown to kLeft it gives -90.
  return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * platform::Rad2Deg;
}
// Counter-clockwise, matching SignedAngle: (0, -0.92) turned by 90 degrees becomes (0.92, 0), so
// an offset written for a cell falling down also serves one falling right.
Vector2 Rotate(Vector2 v, float degrees) {
  const float r = degrees * platform::Deg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A sprite drawn on a child of the cell (walls, markers, arrows, outline pieces).
platform::GameObject* AddSpriteChild(Square& cell, const std::string& name, const std::string& sprite,
                                     Vector3 localPos, float rotation, int order) {
  // Parented to the cell, so position and rotation are in the cell's own space and the piece moves
  // with it.
  platform::GameObject* go = cell.scene().CreateObject(name, &cell.transform());
  go->transform().SetLocalPosition(localPos);
  go->transform().SetLocalRotation(rotation);
  auto* r = go->AddComponent<platform::SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = order;
  return go;
}
}  // namespace

Square::Square() = default;
Square::~Square() = default;

void Square::Configure(platform::Settings& s) {
  s.Read("canMoveIn", canMoveIn);
  s.Read("canMoveOut", canMoveOut);
  s.Read("undestroyable", undestroyable);
  s.Read("score", score);
  s.Read("borderSprite", borderSprite);
  // "type" names the component class in a template, so the layer's kind has its own key.
  std::string kind;
  if (s.Read("squareType", kind) && !Parse(kind, type))
    s.Fail("squareType", "unknown square kind '" + kind + "' (" + NameList<SquareTypes>() + ")");
}

// Only a grid cell is named by its coordinates; a layer, which has an owner cell, keeps its own
// name.
void Square::OnEnable() {
  if (field && !ownerCell_) NameObject();
}

void Square::OnDestroy() {
  // The item may already belong to another cell, so its back link is cleared only if it still
  // points here. PlaceItem is used rather than SetItem because SetItem could start a refill on a
  // cell that is going away.
  if (item && item->square == this) item->square = nullptr;
  PlaceItem(nullptr);
  if (field && !ownerCell_) {
    // The slot is set to null, not erased: erasing would shift the entries behind it and break the
    // col + row * maxCols indexing.
    auto& arr = field->squaresArray;
    for (auto& s : arr)
      if (s == this) s = nullptr;
  }
  if (ownerCell_) {
    // A layer destroyed from outside leaves its owner's stack here. DestroyBlock clears ownerCell_
    // beforehand, having already popped the layer itself.
    std::erase(ownerCell_->subSquares, this);
    ownerCell_->Changed();
  }
  // Layers that outlive the cell must not reach back into it from their own OnDestroy.
  for (Square* layer : subSquares) layer->ownerCell_ = nullptr;
  // The subscribed callback captures this cell, so it must not outlive it.
  if (nextMoveToken_) LevelManager::OnTurnEnd.Unsubscribe(nextMoveToken_);
  nextMoveToken_ = 0;
}

Vector3 Square::WorldPosition() const { return transform().position(); }

void Square::NameObject() { gameObject().name = "Square_" + std::to_string(col) + "_" + std::to_string(row); }

// ---- Neighbours ------------------------------------------------------------------------

Square* Square::Neighbor(int dc, int dr, Vector2 dir, bool considerRestrictions, bool safe) const {
  // Only this cell's own restriction list is read, which is why a border has to be recorded on
  // both sides. With safe set the coordinates are clamped: the bottom neighbour of a cell in the
  // last row is then the cell itself, not null.
  if (considerRestrictions && IsDirectionRestricted(dir)) return nullptr;
  return field ? field->GetSquare(col + dc, row + dr, safe) : nullptr;
}

Square* Square::GetNeighborBottom(bool r, bool safe) const { return Neighbor(0, 1, kDown, r, safe); }
Square* Square::GetNeighborTop(bool r, bool safe) const { return Neighbor(0, -1, kUp, r, safe); }
Square* Square::GetNeighborLeft(bool r, bool safe) const { return Neighbor(-1, 0, kLeft, r, safe); }
Square* Square::GetNeighborRight(bool r, bool safe) const { return Neighbor(1, 0, kRight, r, safe); }

// Missing cells and cells of no kind are left out, so callers get up to four usable pointers, in
// the order bottom, top, left, right.
std::vector<Square*> Square::GetAllNeghborsCross() const {
  std::vector<Square*> out;
  out.reserve(4);
  for (Square* n : {GetNeighborBottom(), GetNeighborTop(), GetNeighborLeft(), GetNeighborRight()})
    if (n && !n->IsNone()) out.push_back(n);
  return out;
}

// ---- Layer queries ---------------------------------------------------------------------

bool Square::IsTypeExist(SquareTypes t) const {
  // Looks at the layers only, not at the cell's own type; SetType tests both.
  return std::any_of(subSquares.begin(), subSquares.end(), [t](const Square* s) { return s->type == t; });
}

// Counts what the block's template defines, not what lies on this cell. A template that is
// missing, fails to load or is not layered counts as one.
int Square::GetLayersCount(SquareTypes t) {
  const std::string path = "Blocks/" + ToString(t);
  if (!platform::Resources::Exists(path)) return 1;
  auto templ = platform::Resources::LoadTemplate(path);
  if (!templ || !TemplateData::IsLayeredBlock(*templ)) return 1;
  return int(TemplateData::LayerPaths(*templ).size());
}

bool Square::IsDirectionRestricted(Vector2 dir) const {
  for (const Vector2& d : directionRestriction)
    if (d == dir) return true;
  return false;
}

// The controller's current field takes precedence over the cell's own, which is only the fallback.
// With 9 rows only row 8 is the bottom, whatever the fall direction.
bool Square::IsBottom() const {
  const Level::FieldBoard* f = field;
  if (auto* lm = Controller())
    if (auto* current = lm->field()) f = current;
  return f && row == f->fieldData.maxRows - 1;
}

// ---- Fall structure --------------------------------------------------------------------

void Square::SetDirection() {
  // A teleport overrides the direction. The neighbours are asked with restrictions, so a border on
  // the way leaves nextSquare null and ends the fall there.
  if (teleportDestination) nextSquare = teleportDestination;
  else if (direction == kDown) nextSquare = GetNeighborBottom(true, false);
  else if (direction == kUp) nextSquare = GetNeighborTop(true, false);
  else if (direction == kLeft) nextSquare = GetNeighborLeft(true, false);
  else if (direction == kRight) nextSquare = GetNeighborRight(true, false);
  else nextSquare = nullptr;
  // Choosing the markers reads teleportOrigin, which another cell's SetTeleports writes, so
  // SetTeleports has to have run on the whole grid first.
  CreateTeleports();
}

// The upstream counterpart of nextSquare: the teleport entrance if there is one, otherwise a
// neighbour whose direction points into this cell. When several do, the first in the order bottom,
// top, left, right wins.
Square* Square::GetPreviousSquare(bool safe) const {
  if (teleportOrigin) return teleportOrigin;
  if (Square* b = GetNeighborBottom(true, safe); b && b->direction == kUp) return b;
  if (Square* t = GetNeighborTop(true, safe); t && t->direction == kDown) return t;
  if (Square* l = GetNeighborLeft(true, safe); l && l->direction == kRight) return l;
  if (Square* r = GetNeighborRight(true, safe); r && r->direction == kLeft) return r;
  return nullptr;
}

// A unit vector that callers scale by the cell height to get behind the cell. A cell without a
// direction is treated as falling down.
Vector3 Square::GetReverseDirection() const {
  if (direction == kDown) return {0, 1, 0};
  if (direction == kUp) return {0, -1, 0};
  if (direction == kLeft) return {1, 0, 0};
  if (direction == kRight) return {-1, 0, 0};
  return {0, 1, 0};
}

// orderInSequence grows upstream from 0 at the downstream end, so a higher order means above. In a
// sequence with orders 0 to 4, the cell with order 2 gets the cells 3 and 4, nearest first.
std::vector<Square*> Square::GetSeqBeforeFromThis() const {
  std::vector<Square*> out;
  for (Square* s : sequence)
    if (s && s->orderInSequence > orderInSequence) out.push_back(s);
  std::stable_sort(out.begin(), out.end(),
                   [](const Square* a, const Square* b) { return a->orderInSequence < b->orderInSequence; });
  return out;
}

Square* Square::GetNextSquareRecursively(Square* originSquare) {
  // Walked as a loop (bounded by the field's size) rather than by recursion, so that a
  // cycle of directions in bad content cannot run away.
  Square* at = this;
  // A path without a cycle cannot be longer than the grid; 64 stands in when the cell has no
  // field.
  const size_t limit = field ? field->squaresArray.size() + 1 : 64;
  for (size_t steps = 0; steps < limit; ++steps) {
    Square* n = at->nextSquare;
    // Stops in front of the first cell that cannot receive the item. If that is the very first
    // step, the result is the starting cell itself.
    if (!n || n->IsNone() || n->item || !n->CanGoInto()) return at;
    // A teleport is passed only as the first step of the drop.
    const bool jump = Vector2::Distance(at->GetPosition(), n->GetPosition()) >= 2.0f;
    // With the origin at order 6, a jump into order 5 differs by 1 and is taken; after one
    // ordinary step to order 5, a jump into order 4 differs by 2, so the drop ends before the
    // teleport. Without an origin jumps are not limited.
    if (jump && originSquare && originSquare->orderInSequence - n->orderInSequence > 1) return at;
    at = n;
  }
  return at;
}

// Drops the resting item to the farthest free cell down its fall sequence.
void Square::CheckFallOut() {
  LevelManager* lm = Controller();
  if ((lm && lm->StopFall()) || !item || !CanGoOut()) return;
  // A next cell that takes nothing keeps the item here whether it rests on its cell or
  // not (the walk below would stop at once): the usual case, settled without reading
  // positions.
  if (const Square* n = nextSquare; !n || n->IsNone() || n->item || !n->CanGoInto()) return;
  Square* target = this;
  const Vector3 here = WorldPosition(), at = item->transform().position();
  // An item still 0.3 or more from its cell has not arrived yet. The target then stays this cell,
  // which holds the item, so the test below rejects it and nothing moves until a later call.
  if (Vector2::Distance({here.x, here.y}, {at.x, at.y}) < 0.3f) target = GetNextSquareRecursively(this);
  if (target && target->CanGoInto() && !target->item) item->ReplaceCurrentSquareToFalling(target);
}

void Square::SetTeleports() {
  // The coordinate (-1, -1) means no teleport. The destination is read from the grid, so the whole
  // grid must be filled first; a coordinate outside it gives null and no link. If two entrances
  // name one destination, the later one becomes its origin.
  if (teleportDestinationCoord == platform::Vector2Int{-1, -1} || !field) return;
  teleportDestination = field->GetSquare(teleportDestinationCoord.x, teleportDestinationCoord.y);
  if (teleportDestination) teleportDestination->teleportOrigin = this;
}

void Square::CreateTeleports() {
  // Markers: at an entrance (the entry variant when it is not also an exit) and at an
  // exit, offset toward the cell's edge along its fall direction, the exit's turned round.
  const float angle = SignedAngle(kDown, direction == Vector2{} ? kDown : direction);
  // A repeated call adds no second marker: the entrance is remembered in teleport, the exit is
  // found by its child name. For a cell falling right the angle is 90, so the entrance sits at
  // (0.92, 0) and the exit at (-0.92, 0).
  if (teleportDestination && !teleport) {
    Vector2 off = Rotate({0, -0.92f}, angle);
    teleport = AddSpriteChild(*this, "Teleport", teleportOrigin ? "teleport_in" : "teleport_enter",
                              {off.x, off.y, -0.05f}, angle, 2);
  }
  if (teleportOrigin && !transform().Find("TeleportExit")) {
    Vector2 off = Rotate({0, -0.92f}, angle + 180.f);
    AddSpriteChild(*this, "TeleportExit", "teleport_out", {off.x, off.y, -0.05f}, angle + 180.f, 2);
  }
}

void Square::SetBorderDirection() {
  if (IsNone() || direction == Vector2{}) return;  // cells without a fall direction face nobody
  // Two directions that add up to zero are opposite, as with a down cell beside an up cell. Only
  // the right and bottom neighbours are examined, so a pair is handled once, from its left or
  // upper cell, and a border on the right rules out one below.
  if (Square* r = GetNeighborRight(false, false); r && !r->IsNone() && r->direction + direction == Vector2{}) {
    SetBorderDirection(kRight);
    return;
  }
  if (Square* b = GetNeighborBottom(false, false); b && !b->IsNone() && b->direction + direction == Vector2{})
    SetBorderDirection(kDown);
}

void Square::SetBorderDirection(Vector2 dir) {
  const bool vertical = dir == kUp || dir == kDown;
  float w = 1.2f;
  if (auto* lm = Controller()) w = lm->squareWidth;
  const Vector2 at = dir * (w + 0.1f);
  AddSpriteChild(*this, "Border", borderSprite, {at.x, at.y, -0.05f}, vertical ? 0.f : 90.f, 1);
  // The sprite only shows the border; this entry is what makes the neighbour lookups, and with
  // them the falls, stop at it.
  SetSquareRestriction(dir);
}

void Square::SetSquareRestriction(Vector2 dir) {
  directionRestriction.push_back(dir);
  if (dir == kRight) {
    // Asked without restrictions, because the entry just added above would make the lookup return
    // null. Only right and down are mirrored onto the neighbour, the two directions
    // SetBorderDirection chooses.
    if (Square* r = GetNeighborRight(false, false)) r->directionRestriction.push_back(kLeft);
  } else if (dir == kDown) {
    if (Square* b = GetNeighborBottom(false, false)) b->directionRestriction.push_back(kUp);
  }
}

// ---- Upstream queries ------------------------------------------------------------------

bool Square::IsHaveItemsAbove() const {
  // Nothing lies upstream of an entry cell. Elsewhere any item in the upstream list counts, even
  // one behind an obstacle, unlike in IsItemAbove.
  if (isEnterPoint) return false;
  for (const Square* s : sequenceBeforeThisSquare)
    if (s->item) return true;
  return false;
}

bool Square::IsItemAbove() const {
  if (isEnterPoint) return false;
  for (const Square* s : sequenceBeforeThisSquare) {
    // Tested before the item, so an item held inside an obstacle does not count, and neither does
    // anything behind it.
    if (s->IsNone() || s->IsObstacle()) return false;
    if (s->item) return true;
  }
  return false;
}

// By its test this finds upstream items at rest: neither falling nor marked needFall. GenItem uses
// it to leave the cell to such an item.
bool Square::IsHaveFallingItemsAbove() const {
  if (isEnterPoint) return false;
  for (const Square* s : sequenceBeforeThisSquare)
    if (s->item && !s->item->falling && !s->item->needFall) return true;
  return false;
}

// True as soon as one upstream cell refuses items in or out or is of no kind. If this cell itself
// is undestroyable, any other upstream cell is enough; with an empty list the answer is false.
bool Square::IsHaveSolidAbove() const {
  if (isEnterPoint) return false;
  const bool selfUndestroyable = IsUndestroyable();
  for (const Square* s : sequenceBeforeThisSquare) {
    if (s == this) continue;
    if (!s->CanGoOut() || !s->CanGoInto() || selfUndestroyable || s->IsNone()) return true;
  }
  return false;
}

Item* Square::GetItemAbove() const {
  if (isEnterPoint) return nullptr;
  // Without an upstream list only the directly preceding cell is asked, and its item is returned
  // whatever blocks lie on it.
  if (sequenceBeforeThisSquare.empty()) {
    Square* p = GetPreviousSquare(false);
    return p ? p->item : nullptr;
  }
  for (const Square* s : sequenceBeforeThisSquare) {  // already ordered by orderInSequence
    if (s->IsNone()) return nullptr;
    // Empty free cells are passed over; a cell that is not free ends the search and hides its own
    // item.
    if (s->IsFree()) {
      if (s->item) return s->item;
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

// A negative colour accepts any falling item. The whole sequence is searched, downstream part
// included.
bool Square::AnyFallingItemsInSeq(int color) const {
  for (const Square* s : sequence)
    if (s && s->item && s->item->falling && (color < 0 || s->item->color() == color)) return true;
  return false;
}

bool Square::AnyFallingItemsAround(int color) const {
  for (const Square* n : GetAllNeghborsCross())
    if (n->AnyFallingItemsInSeq(color)) return true;
  return false;
}

// ---- Items -----------------------------------------------------------------------------

void Square::SetItem(Item* value) {
  // Logged before the write, since the message for an emptied cell needs the name of the item that
  // is leaving.
  if (FallingLog()) {
    if (value) platform::DebugLogKeeper::Log(platform::DebugLogKind::Falling,
                                             value->gameObject().name + " set square " + gameObject().name);
    else if (item)
      platform::DebugLogKeeper::Log(platform::DebugLogKind::Falling,
                                    item->gameObject().name + " set square " + gameObject().name + " empty");
  }
  PlaceItem(value);
  // Emptying an entry cell is what brings in the next item. During RegenLevel, or while the cell
  // is inactive, it simply stays empty.
  if (!value && isEnterPoint && State() != GameState::RegenLevel && gameObject().activeInHierarchy())
    StartRoutine(CheckNullItem(), "CheckNullItem");
}

// Writes the item without starting a refill. Writing item.p_ without the Changed call would leave
// the field's change count equal although the cell differs.
void Square::PlaceItem(Item* value) {
  item.p_ = value;
  Changed();
}

void Square::Changed() {
  if (field) field->CellChanged();
}

platform::Routine Square::CheckNullItem() {
  for (;;) {
    // Waiting for the end of the frame lets an item placed later in the same frame end the routine
    // before anything is made.
    co_await platform::EndOfFrame{};
    if (item) co_return;
    if (!IsHaveSolidAbove() && !IsHaveItemsAbove() && isEnterPoint && !item) {
      // A pool that cannot make the item has logged why; asking again every frame
      // would only repeat it.
      if (!GenItem(true, ItemsTypes::NONE, -1)) co_return;
      // Goes round through another wait: normally the new item is found on the cell and the
      // routine ends, but if it has already moved on, another is made.
      continue;
    }
    if (IsHaveDestroybleObstacle()) co_return;
  }
}

// Takes an item from the pool, ties it to this cell and sends it on its way; null means none could
// be made. NONE asks for an ordinary item, or an ingredient when one is due. For INGREDIENT the
// colour also selects which of the asked ingredients it is, and -1 leaves the colour to GenColor.
Item* Square::GenItem(bool falling, ItemsTypes itemType, int color) {
  if (IsNone() && !CanGoInto()) return nullptr;
  LevelManager* lm = Controller();
  Items::ObjectPooler* pool = Items::ObjectPooler::Instance.get();
  platform::GameObject* obj = nullptr;
  if (itemType == ItemsTypes::NONE) {
    if (lm && lm->collectIngredients && !IsObstacle()) obj = GetIngredientItem();
    if (!obj && pool) obj = pool->GetPooledObject("Item");
  } else if (pool) {
    obj = pool->GetPooledObject(itemType == ItemsTypes::INGREDIENT ? IngredientPoolName(color) : ToString(itemType));
    if (obj)
      if (auto* a = obj->GetComponent<platform::Animator>()) a->SetTrigger("bonus_appear");
  }
  Item* it = obj ? obj->GetComponent<Item>() : nullptr;
  if (!it) {
    if (obj) {
      platform::Log::Error("pooled object '{}' carries no item", obj->name);
      // An object without an Item goes back to the pool, otherwise each failed attempt would take
      // one more out of it.
      if (pool) pool->PutBack(obj);
    }
    platform::Log::Error("{}", "there is no " + ToString(itemType) + " in pool ");
    return nullptr;
  }
  obj->transform().SetLocalScale({0.42f, 0.42f, 1});
  // Set even when the cell below is left to another item, so the item can know its cell while the
  // cell does not yet hold the item.
  it->square = this;
  if (color == -1) it->GenColor();
  else it->color(color);
  it->needFall = falling;
  it->field = field;
  const Vector3 here = WorldPosition();
  if (!falling) {
    obj->transform().SetPosition({here.x, here.y, kItemZ});
  } else {
    // A falling item starts one cell height behind the cell, against the fall direction: for a
    // cell at (2.4, 0) falling down with height 1.2 that is (2.4, 1.2).
    const float h = field ? field->squareHeight : 1.2f;
    const Vector3 behind = here + GetReverseDirection() * h;
    obj->transform().SetPosition({behind.x, behind.y, kItemZ});
    it->JustCreatedItem(true);
  }
  // A falling refill leaves the cell to an item above that will fall into it. An item made
  // in place (a monster replacing the item on its generator) takes the cell at once:
  // left off it, it would stand there unseen by the field while the item above fell in.
  const GameState state = State();
  // In states other than Tutorial and Playing the item takes the cell at once. So it does on an
  // entry cell, where IsHaveFallingItemsAbove is false by definition.
  if (!falling || !((state == GameState::Tutorial || state == GameState::Playing) && IsHaveFallingItemsAbove()))
    SetItem(it);
  if (FallingLog()) {
    const Vector3 p = obj->transform().position();
    platform::DebugLogKeeper::Log(platform::DebugLogKind::Falling,
                                  gameObject().name + " gen item " + obj->name + " pos (" + std::to_string(p.x) +
                                      ", " + std::to_string(p.y) + ")");
  }
  it->needFall = falling;
  it->StartFallingTo(it->GenerateWaypoints(this));
  return it;
}

void Square::GenSpiral() {
  Item* spiral = GenItem(false, ItemsTypes::SPIRAL, -1);
  LevelManager* lm = Controller();
  if (spiral && lm && lm->levelLoaded) {
    const Vector3 p = WorldPosition();
    spiral->transform().SetPosition({p.x, p.y, kItemZ});
  }
}

// Puts a Monster in place of the present item whatever kind is passed in; an empty cell is left
// alone.
void Square::CreateItem(ItemsTypes) {
  if (!item) return;
  item->DestroyItemImmediately();
  GenItem(false, ItemsTypes::Monster, -1);
}

std::string Square::IngredientPoolName(int color) {
  // The level's ingredient asks, in order; the colour picks one of them.
  std::vector<std::string> asked;
  LevelManager* lm = Controller();
  if (lm && lm->levelData)
    for (const auto& sub : lm->levelData->subTargetsContainers)
      if (sub && sub->targetTemplate && TemplateData::ItemComponent(*sub->targetTemplate) == "ItemIngredient")
        asked.push_back(sub->targetTemplate->name());
  // The index is clamped at both ends: -1 picks the first ask, and 5 with two asks picks the
  // second. With no asks the name is built from the index, so 1 gives Ingredient2.
  const int i = std::max(0, color);
  if (!asked.empty()) return asked[size_t(std::min(i, int(asked.size()) - 1))];
  return "Ingredient" + std::to_string(i + 1);
}

// Decides whether the next item should be an ingredient; null tells GenItem to use an ordinary
// one.
platform::GameObject* Square::GetIngredientItem() {
  LevelManager* lm = Controller();
  if (!lm || !lm->levelData || !lm->levelData->targetObject || !field) return nullptr;
  auto& level = *lm->levelData;
  const int remaining = level.targetObject->CountTargetSublevel();
  int onField = 0;
  for (const Square* s : field->squaresArray)
    if (s && s->item && s->item->currentType == ItemsTypes::INGREDIENT) ++onField;
  // The cap on ingredients present at once grows with what is still to collect: 1 below 5, 2 from
  // 5 to 8, and a random draw from 9 on.
  const int max = remaining < 5 ? 1 : (remaining < 9 ? 2 : platform::Random::Range(1, 3));
  const bool ingredientTarget = !level.target.templates.empty() && level.target.templates.front() &&
                                TemplateData::ItemComponent(*level.target.templates.front()) == "ItemIngredient";
  // The count on the field must stay below both the cap and what remains: with 6 remaining and 2
  // on the field the cap of 2 is reached and none enters. The random draw comes last, so it is
  // made only when the other conditions hold; a larger limit makes entry rarer.
  if (onField < max && ingredientTarget && remaining - onField > 0 && !IsBottom() &&
      platform::Random::Range(0, level.limit / 3) == 0) {
    const std::string name = field->GetIngredientName();
    if (!name.empty())
      if (auto* pool = Items::ObjectPooler::Instance.get()) return pool->GetPooledObject(name);
  }
  return nullptr;
}

int Square::GetMatchColorAround(int c) const {
  // The second cell is reached through the first, so a border or the grid edge also cuts off what
  // lies behind it.
  const Square* b1 = GetNeighborBottom(true, false);
  const Square* b2 = b1 ? b1->GetNeighborBottom(true, false) : nullptr;
  const Square* t1 = GetNeighborTop(true, false);
  const Square* t2 = t1 ? t1->GetNeighborTop(true, false) : nullptr;
  const Square* r1 = GetNeighborRight(true, false);
  const Square* r2 = r1 ? r1->GetNeighborRight(true, false) : nullptr;
  const Square* l1 = GetNeighborLeft(true, false);
  const Square* l2 = l1 ? l1->GetNeighborLeft(true, false) : nullptr;
  int count = (ColorOf(b1) == c) + (ColorOf(b2) == c);
  const Square* pairs[3][2] = {{t1, t2}, {r1, r2}, {l1, l2}};
  for (auto& p : pairs) {
    if (ColorOf(p[0]) == c) count = 1;
    if (ColorOf(p[1]) == c) count += 1;
  }
  return count;
}

// ---- Blocks ----------------------------------------------------------------------------

void Square::SetType(const Level::SquareBlocks& record) {
  SetType(record.block, record.blockLayer, record.obstacle, record.obstacleLayer);
}

// Returns the layers bottom first, or a plain template as a list of one. A missing template gives
// an empty list, so callers add nothing.
std::vector<platform::TemplatePtr> Square::GetBlockTemplates(SquareTypes sqType) {
  const std::string path = "Blocks/" + ToString(sqType);
  if (!platform::Resources::Exists(path)) {
    platform::Log::Error("no block template {}", path);
    return {};
  }
  auto t = platform::Resources::LoadTemplate(path);
  if (!t) return {};
  if (TemplateData::IsLayeredBlock(*t)) return TemplateData::Layers(*t);
  return {t};
}

platform::GameObject* Square::AddLayer(const platform::TemplatePtr& t, int index, bool obstacle, SquareTypes kind) {
  platform::GameObject* obj = scene().Instantiate(*t);
  if (!obj) return nullptr;
  auto* layer = obj->GetComponent<Square>();
  if (!layer) {
    platform::Log::Error("block template {} carries no Square", t->path());
    platform::Destroy(obj);
    return nullptr;
  }
  if (auto* lm = Controller(); lm && lm->levelData) lm->levelData->SetSquareTarget(*obj, kind, t);
  obj->transform().SetParent(&transform(), false);
  if (layer->type == SquareTypes::NONE) layer->type = kind;  // a layer of kind K is a K unless it says otherwise
  layer->field = field;
  // This link marks the object as a layer: its OnDestroy then leaves the owner's stack instead of
  // searching the field's array.
  layer->ownerCell_ = this;
  if (obstacle) layer->mainSquqre = this;
  obj->transform().SetLocalScale({1, 1, 1});
  // A layer items stand on and move over (sugar, jelly, gold, a generator) is drawn under
  // the item, over the cell and the layers below it; a layer that holds or keeps out items
  // (wire, solid blocks) is drawn over.
  const bool underItems = layer->canMoveIn && layer->canMoveOut && !obstacle;
  // Higher layers lie slightly nearer, -0.01 for index 0 and -0.02 for index 1, while obstacle
  // layers share -0.5.
  obj->transform().SetLocalPosition({0, 0, obstacle ? -0.5f : -0.01f * float(index + 1)});
  const int base = GetSpriteRenderer() ? GetSpriteRenderer()->sortingOrder : 0;
  for (auto* r : obj->GetComponentsInChildren<platform::SpriteRenderer>(true))
    r->sortingOrder = underItems ? base : base + 1 + index;
  // Jelly goes to the bottom of the stack so that other blocks stay on top of it. Adding jelly to
  // a cell with sugar gives jelly, sugar, and the cell's type remains sugar.
  if (layer->type == SquareTypes::JellyBlock) subSquares.insert(subSquares.begin(), layer);
  else subSquares.push_back(layer);
  // The cell's type mirrors its topmost layer; DestroyBlock restores the same rule after removing
  // one.
  type = subSquares.back()->type;
  Changed();
  if (obstacle) undestroyable = subSquares.back()->undestroyable;
  // A gold piece of any shape lies on the top-left cell of its rectangle and is drawn
  // over the whole of it.
  if (type == SquareTypes::GoldSquare)
    if (auto* watcher = obj->GetComponent<AutoBlock>()) watcher->Place(*this);
  return obj;
}

void Square::SetType(SquareTypes _type, int sqLayer, SquareTypes obstacleType, int obLayer) {
  // A block kind already on the cell is not added again. The obstacle part has no such test, so
  // repeating a call stacks its layers once more.
  if (type != _type && !IsTypeExist(_type) && sqLayer > 0 && _type != SquareTypes::NONE &&
      _type != SquareTypes::EmptySquare) {
    auto templates = GetBlockTemplates(_type);
    // A record asking for more layers than the template has gets what there is.
    for (int i = 0; i < sqLayer && size_t(i) < templates.size(); ++i) AddLayer(templates[size_t(i)], i, false, _type);
  }
  if (obstacleType != SquareTypes::NONE) CreateObstacle(obstacleType, obLayer);
}

void Square::CreateObstacle(SquareTypes obstacleType, int obLayer) {
  // A spiral is an item, not a layer, so it is generated on the cell and the layer count plays no
  // part.
  if (obstacleType == SquareTypes::SpiralBlock) {
    GenSpiral();
    return;
  }
  auto templates = GetBlockTemplates(obstacleType);
  for (int i = 0; i < obLayer && size_t(i) < templates.size(); ++i) AddLayer(templates[size_t(i)], i, true, obstacleType);
}

void Square::DestroyBlock(bool) {
  // A cell that was hit stays stamped with the loop number until the delayed reset clears it. That
  // keeps one blast from taking several layers, and stops the neighbour calls below from coming
  // back here.
  if (destroyIteration != 0) return;
  LevelManager* lm = Controller();
  destroyIteration = lm ? lm->destLoopIterations : 0;
  Invoke([this] { destroyIteration = 0; }, 1.0f);
  Square* top = GetSubSquare();
  if (top->undestroyable) return;
  if (FallingLog())
    platform::DebugLogKeeper::Log(platform::DebugLogKind::Falling,
                                  "DestroyBlock  " + ToString(type) + " " + gameObject().name);
  // A hit spreads only from a cell whose top lets items in, and it spreads before the cell's own
  // layer goes. It reaches neighbours that admit no items and neighbouring spirals, but a spiral
  // does not pass it on to another spiral.
  if (top->canMoveIn) {
    const bool spiralHere = item && item->currentType == ItemsTypes::SPIRAL;
    for (Square* n : GetAllNeghborsCross()) {
      if (!n->CanGoInto()) n->DestroyBlock();
      else if (n->item && n->item->currentType == ItemsTypes::SPIRAL && !spiralHere) n->DestroyBlock();
    }
  }
  if (item && item->currentType == ItemsTypes::SPIRAL) {
    // A spiral is destroyed as its cell's block: it reports to the target like an item.
    if (lm && lm->levelData && lm->levelData->targetObject) {
      Items::Item* spiral = item;
      lm->levelData->targetObject->CheckItems(std::span<Items::Item* const>(&spiral, 1));
    }
    item->DestroyItemImmediately();
  }
  if (!subSquares.empty()) {
    if (type == SquareTypes::JellyBlock) return;  // jelly stays under everything
    Square* layer = subSquares.back();
    // A layer that carries a target component skips the sound and the drop animation here.
    if (!layer->GetComponent<TargetScripts::TargetSystem::TargetComponent>()) {
      if (auto* sounds = platform::SoundBase::Instance.get()) sounds->PlayOneShot("block_destroy");
      // A block that does not count for the target drops off the bottom of the screen.
      const platform::Vector3 scale = layer->transform().localScale();
      System::AnimateItems::InitAnimation(&layer->gameObject(), {WorldPosition().x, -5.f}, {scale.x, scale.y}, nullptr);
    }
    if (lm && lm->levelData && lm->levelData->targetObject) {
      Square* self = this;
      // Reported while the layer is still on the stack, so the target can see what is being
      // destroyed.
      lm->levelData->targetObject->CheckSquare(std::span<Square* const>(&self, 1));
    }
    if (lm) lm->ShowPopupScore(layer->score, WorldPosition(), 5);
    LevelManager::Score += layer->score;
    subSquares.pop_back();
    // Cut loose before destruction, so the layer's OnDestroy does not touch this stack. That is
    // also why Changed is called by hand below, after the type follows the new top: with two sugar
    // layers the first hit leaves sugar, the second EmptySquare.
    layer->ownerCell_ = nullptr;
    platform::Destroy(&layer->gameObject());
    type = subSquares.empty() ? SquareTypes::EmptySquare : subSquares.back()->type;
    Changed();
  } else if (type == SquareTypes::NONE) {
    return;
  }
  // The cell has just opened but no item left it, so nothing else would start the refill. Setting
  // null once more does so on an entry cell.
  if (!IsObstacle() && !item) SetItem(nullptr);
}

void Square::SetDontDestroyOnMove() {
  dontDestroyOnThisMove = true;
  // Repeated calls within a turn share one subscription.
  if (nextMoveToken_) return;
  nextMoveToken_ = LevelManager::OnTurnEnd.Subscribe([this] { OnNextMove(); });
}

// Works once: the protection ends with the turn and the subscription removes itself.
void Square::OnNextMove() {
  dontDestroyOnThisMove = false;
  if (nextMoveToken_) LevelManager::OnTurnEnd.Unsubscribe(nextMoveToken_);
  nextMoveToken_ = 0;
}

// ---- Presentation ----------------------------------------------------------------------

void Square::SetOutline() {
  if (!field) return;
  const float hw = field->squareWidth * 0.5f, hh = field->squareHeight * 0.5f;
  // Beyond the grid and a cell of no kind count alike as outside. The cell's own kind is not
  // tested here, so the caller chooses which cells get an outline.
  auto open = [&](int dc, int dr) {
    Square* n = field->GetSquare(col + dc, row + dr);
    return !n || n->IsNone();
  };
  struct Side { int dc, dr; Vector2 off; float rot; };
  // Rows count downward while y points up, so the neighbour at row - 1 gets the piece at +hh. The
  // rotations turn a piece drawn for the top edge.
  const Side sides[4] = {{0, -1, {0, hh}, 0}, {0, 1, {0, -hh}, 180}, {-1, 0, {-hw, 0}, 90}, {1, 0, {hw, 0}, 270}};
  for (const Side& s : sides)
    if (open(s.dc, s.dr)) AddSpriteChild(*this, "Outline", field->outlineEdgeSprite, {s.off.x, s.off.y, 0.05f}, s.rot, -1);
  // A corner piece needs both adjoining sides open; the diagonal cell is not consulted. The sprite
  // is drawn for the top-left corner, so that one has angle 0 and the top-right one -90.
  const int corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (const auto& c : corners)
    if (open(c[0], 0) && open(0, c[1]))
      AddSpriteChild(*this, "OutlineCorner", field->outlineCornerSprite,
                     {c[0] * hw, -c[1] * hh, 0.05f}, SignedAngle({-1, 1}, {float(c[0]), float(-c[1])}), -1);
}

void Square::CreateArrow(bool enterPoint) {
  const float angle = SignedAngle(kDown, direction == Vector2{} ? kDown : direction);
  Vector3 at{0, 0, -0.1f};
  if (enterPoint) {
    const float h = field ? field->squareHeight : 1.2f;
    // Half a cell back puts the entry arrow on the edge where items come in: with height 1.2 and a
    // downward fall, at y 0.6.
    const Vector3 back = GetReverseDirection() * (h * 0.5f);
    at = {back.x, back.y, -0.1f};
  }
  AddSpriteChild(*this, enterPoint ? "ArrowEnter" : "Arrow", "arrow", at, angle, 3);
}

void Square::SetMask() {
  if (!isEnterPoint || !field) return;
  const float angle = SignedAngle(kDown, direction == Vector2{} ? kDown : direction);
  // One cell height behind the entry, the same offset at which GenItem starts a falling item.
  const Vector3 back = GetReverseDirection() * field->squareHeight;
  // The mask marks where items enter; hiding them until they are inside the field is the
  // renderer's field clip (SpriteMask), so the marker itself is not drawn.
  platform::GameObject* mask = AddSpriteChild(*this, "Mask", "mask", {back.x, back.y, 0}, angle, 0);
  if (auto* r = mask->GetComponent<platform::SpriteRenderer>()) r->SetEnabled(false);
}

void Square::ShowArrows() {
  if (IsNone() || !enterSquare) return;
  auto* lm = Controller();
  const bool ingredients = lm && lm->levelData && lm->levelData->target.name == "Ingredients";
  // Outside ingredient levels only cells with an unusual direction are marked. With ingredients
  // the end of a sequence, order 0, gets its arrow even when it falls straight down.
  if (!ingredients && direction == kDown) return;
  if (orderInSequence == 0) CreateArrow(false);
  if (isEnterPoint && direction != kDown) CreateArrow(true);
}

std::string Square::GetSprite() const {
  auto* r = GetSpriteRenderer();
  // A cell without a renderer gives an empty name rather than failing.
  return r ? r->sprite : std::string();
}

platform::SpriteRenderer* Square::GetSpriteRenderer() const { return GetComponent<platform::SpriteRenderer>(); }

}  // namespace Quillet::Scripts::Blocks
