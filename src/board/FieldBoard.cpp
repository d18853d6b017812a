/*
 * Builds the playing field from level data and then answers questions about it. CreateField lays
 * the cells, links them into fall sequences, centres the field, fills it with items and starts the
 * routine that recolours ready matches before play. The steps depend on one another: directions
 * need walls and teleports, sequences need directions, and the fill needs cells in their final
 * place. The cells lie row by row in squaresArray, which the lookups, the counting and the
 * monsters' turn walk in turn. Game-wide state comes from LevelManager, which may be absent, so it
 * is fetched and tested where it is used.
 */
#include "board/FieldBoard.h"

#include "items/ItemMonster.h"
#include "items/ObjectPooler.h"
#include "turn/LevelManager.h"
#include "matching/MarmaladeCombines.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "level/TargetComponent.h"
#include "level/TargetKinds.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace Quillet::Scripts::Level {

using Blocks::Square;
using Core::LevelManager;
using Items::Item;
using Items::ItemList;
using platform::Vector2;
using platform::Vector3;

namespace {
LevelManager* Controller() { return LevelManager::THIS.get(); }

bool Contains(const std::vector<Item*>& v, const Item* it) { return std::find(v.begin(), v.end(), it) != v.end(); }

// The items already listed, for lists as long as the field: a set of pointers with open
// addressing in a buffer kept between calls (a list search per item grows with the square
// of the field's size).
class SeenItems {
 public:
  // The capacity is a power of two, so that `& mask_` can stand in for a modulo, and at least
  // twice the number of items, so that a probe meets an empty slot. For 81 cells it doubles 16,
  // 32, 64, 128, 256 and stops, as 256 is not below 162; the mask is then 255.
  explicit SeenItems(size_t count) {
    size_t cap = 16;
    while (cap < 2 * count) cap *= 2;
    // The table is shared by every SeenItems, so constructing one wipes what another has recorded.
    // Only one may be in use at a time, and from one thread.
    Table().assign(cap, nullptr);
    mask_ = cap - 1;
  }
  // True when `it` was not seen yet (it is now).
  bool Insert(const Item* it) {
    auto& t = Table();
    // Linear probing: start at the hashed slot and step on, wrapping at the end, until the item or
    // an empty slot turns up. Null marks an empty slot, so a null `it` cannot be stored; GetItems
    // drops nulls before it gets here.
    for (size_t i = Hash(it) & mask_;; i = (i + 1) & mask_) {
      if (t[i] == it) return false;
      if (!t[i]) {
        t[i] = it;
        return true;
      }
    }
  }

 private:
  static std::vector<const Item*>& Table() {
    static std::vector<const Item*> table;
    return table;
  }
  // The low four bits of a pointer vary little because of alignment, so they are dropped. The
  // multiplication spreads the rest upwards, and the last shift brings better mixed bits down to
  // where the mask picks them.
  static size_t Hash(const Item* p) { return size_t((uint64_t(uintptr_t(p)) >> 4) * 0x9E3779B97F4A7C15ull >> 20); }
  size_t mask_ = 0;
};

// A combination the clean-up can still break: it holds an item that is not a preset.
bool Recolourable(const ItemList& c) {
  // Null entries count as not recolourable, so a list of nulls and presets gives the clean-up
  // nothing to do, and so does an empty list.
  return std::any_of(c.begin(), c.end(), [](const Item* it) { return it && !it->tutorialItem; });
}
bool AnyRecolourable(const std::vector<ItemList>& cs) { return std::any_of(cs.begin(), cs.end(), Recolourable); }
}  // namespace

uint64_t FieldBoard::FirstChange() {
  // Ranges of 2^40 changes: far more than a field sees in its life.
  static std::atomic<uint64_t> fields{0};
  // The first field starts at 1 << 40 and the second at 2 << 40, so numbers counted up from here
  // do not meet those of another field, and no field starts at 0. Relaxed order is enough because
  // only the uniqueness of the number matters.
  return (fields.fetch_add(1, std::memory_order_relaxed) + 1) << 40;
}

void FieldBoard::Configure(platform::Settings& s) {
  if (s.Read("squareTemplate", squareTemplatePath) && !platform::Resources::Exists(squareTemplatePath))
    s.Fail("squareTemplate", "no template at '" + squareTemplatePath + "'");
  s.Read("squareSprite1", squareSprite1);
  s.Read("outlineEdgeSprite", outlineEdgeSprite);
  s.Read("outlineCornerSprite", outlineCornerSprite);
  s.Read("squareWidth", squareWidth);
  s.Read("squareHeight", squareHeight);
  s.Read("firstSquarePosition", firstSquarePosition);
}

void FieldBoard::Awake() { GameField = &transform(); }
void FieldBoard::OnEnable() { GameField = &transform(); }

void FieldBoard::OnDestroy() {
  // The items belong to the pool, not to the field: a field that goes (a restart, the way
  // back to the map) takes its items with it, or they would stay in play.
  for (Square* sq : squaresArray)
    if (sq && sq->item) {
      // Both back links are cleared only if they still point here, since an item may already have
      // been handed to another cell or field. The cell lets go of the item before the object is
      // destroyed.
      Item* it = sq->item;
      if (it->field == this) it->field = nullptr;
      if (it->square == sq) it->square = nullptr;
      sq->PlaceItem(nullptr);
      platform::Destroy(&it->gameObject());
    }
  // The controller's list holds this field by address, so the entry has to go before the field
  // does.
  if (auto* lm = Controller()) std::erase(lm->fieldBoards, this);
}

// ---- Building --------------------------------------------------------------------------

void FieldBoard::CreateField() {
  if (!squareTemplate) squareTemplate = platform::Resources::LoadTemplate(squareTemplatePath);
  if (!squareTemplate) {
    platform::Log::Error("field: no cell template '{}'", squareTemplatePath);
    return;
  }
  const int rows = fieldData.maxRows, cols = fieldData.maxCols;
  // CreateSquare indexes levelSquares without a check of its own, so the record must hold exactly
  // rows times columns cells. Nothing has been built yet when this returns.
  if (rows <= 0 || cols <= 0 || fieldData.levelSquares.size() != size_t(rows) * size_t(cols)) {
    platform::Log::Error("field: {} cells for {} x {}", fieldData.levelSquares.size(), cols, rows);
    return;
  }
  squaresArray.assign(size_t(rows) * size_t(cols), nullptr);
  if (!GameField) GameField = &transform();

  // 1. Cells, chequered whatever the width: even widths start every row on the other colour.
  bool chess = false;
  for (int row = 0; row < rows; ++row) {
    // With 4 columns the colour is back where it began after a row, so row 0 runs true, false,
    // true, false and this flip makes row 1 start on false. With 3 columns the odd count does the
    // flip by itself: row 0 ends by leaving true for row 1.
    if (cols % 2 == 0) chess = !chess;
    for (int col = 0; col < cols; ++col) {
      CreateSquare(col, row, chess);
      chess = !chess;
    }
  }
  // A cell whose template could not be instantiated stays null in squaresArray. The steps below
  // work on this list without nulls, in the same row by row order.
  const auto cells = [&] {
    std::vector<Square*> v;
    for (Square* s : squaresArray)
      if (s) v.push_back(s);
    return v;
  }();
  // 2. Walls and teleport links (SetDirection below reads the links).
  for (Square* s : cells) {
    s->SetBorderDirection();
    s->SetTeleports();
    if (!s->IsNone()) s->SetOutline();
  }
  // 3-5. Entry cells, then where items go from each cell.
  for (Square* s : cells) s->enterSquare = GetEnterPoint(s);
  enterPoints = int(std::count_if(cells.begin(), cells.end(), [](const Square* s) { return s->isEnterPoint; }));
  for (Square* s : cells) s->SetDirection();
  // 6-7. Sequences and what each cell knows of its upstream.
  SetOrderInSequence();
  for (Square* s : cells) {
    s->sequenceBeforeThisSquare = s->GetSeqBeforeFromThis();
    const auto& seq = s->sequence;
    // True when the whole sequence, the cells downstream included, has no hole and no
    // undestroyable cell and contains an entry. The empty check comes first because all_of holds
    // for an empty list. GetEmptySquares relies on this flag.
    s->linkedEnterSquare = !seq.empty() &&
                           std::all_of(seq.begin(), seq.end(), [](const Square* q) { return !q->IsNone() && !q->IsUndestroyable(); }) &&
                           std::any_of(seq.begin(), seq.end(), [](const Square* q) { return q->isEnterPoint; });
  }
  // 8. Presentation of directions: arrows and entry masks.
  for (Square* s : cells) {
    s->ShowArrows();
    if (s->isEnterPoint && !s->IsNone()) s->SetMask();
  }
  // 9. Placement, the fill, and the clean-up of ready matches.
  changes_ = FirstChange();  // the grid and the fall structure are new
  // The pivot has to exist before SetPosY, which does nothing without one. It is measured from the
  // cells, so they must all be laid by now.
  SetPivot();
  SetPosY(0);
  // Items made with the cells (spirals) stood where the cells were before the field moved.
  for (Square* s : cells)
    if (Item* it = s->item; it && !it->falling) {
      const Vector3 p = s->WorldPosition();
      it->transform().SetPosition({p.x, p.y, it->transform().position().z});
    }
  GenerateNewItems(false);
  StartRoutine(DeleteMatches(), "DeleteMatches");
  if (auto* lm = Controller(); lm && lm->enableMarmalade()) CreateMarmalade();
}

Square* FieldBoard::CreateSquare(int col, int row, bool chessColor) {
  // Row by row index, the same one levelSquares uses: column 2 of row 1 in a field 9 wide is 2 + 1
  // * 9 = 11. The y step is negative, so row 0 is at the top and rows grow downwards.
  const size_t index = size_t(col) + size_t(row) * size_t(fieldData.maxCols);
  const SquareBlocks& record = fieldData.levelSquares[index];
  const Vector2 p = firstSquarePosition + Vector2{squareWidth * float(col), -squareHeight * float(row)};
  const Vector3 local{p.x, p.y, 0};
  platform::GameObject* obj = scene().Instantiate(*squareTemplate, local, 0);
  if (!obj) return nullptr;
  auto* sq = obj->GetComponent<Square>();
  if (!sq) {
    platform::Log::Error("cell template '{}' carries no Square", squareTemplate->path());
    platform::Destroy(obj);
    return nullptr;
  }
  auto* sprite = sq->GetSpriteRenderer();
  if (chessColor && sprite) sprite->sprite = squareSprite1;
  obj->transform().SetParent(GameField, false);
  // Set again after the parent has changed, so that the position counts from the field and not
  // from the scene.
  obj->transform().SetLocalPosition(local);
  squaresArray[index] = sq;
  sq->field = this;
  sq->row = row;
  sq->col = col;
  sq->type = SquareTypes::EmptySquare;
  sq->direction = record.direction;
  // A cell that already has a teleportOrigin keeps its own isEnterPoint; the record decides for
  // the others.
  if (!sq->teleportOrigin) sq->isEnterPoint = record.enterSquare;
  sq->teleportDestinationCoord = record.teleportCoordinatesLinked;
  sq->NameObject();
  if (record.block == SquareTypes::NONE) {
    // A hole: not drawn, and nothing enters or leaves it.
    if (sprite) sprite->SetEnabled(false);
    sq->type = SquareTypes::NONE;
    sq->canMoveIn = false;
    sq->canMoveOut = false;
  } else {
    sq->SetType(record);
  }
  return sq;
}

namespace {
// The entry-cell search, with a bound so that bad content (a cycle of directions) ends.
Square* EnterPointOf(Square* square, int depth, int limit) {
  // Climbs from the cell against the fall and returns the entry that feeds it, or the topmost cell
  // if the chain has none. An entry that is itself a hole does not end the search: the climb
  // resumes from it, and it is returned only if nothing lies above it. `depth` grows with loop
  // turns and with recursion alike, so a cycle ends at the limit with the cell reached so far.
  Square* s = square;
  for (;;) {
    if (++depth > limit) {
      platform::Log::Error("field: fall directions around {} form a cycle", square->gameObject().name);
      return s;
    }
    Square* p = s->GetPreviousSquare(false);
    if (!p) return s;
    Square* c = p->isEnterPoint ? p : EnterPointOf(p, depth, limit);
    if (c->isEnterPoint && c->IsNone() && c != s) {
      s = c;
      continue;
    }
    return c;
  }
}
}  // namespace

Square* FieldBoard::GetEnterPoint(Square* square) const {
  if (!square) return nullptr;
  // The limit allows two steps for each cell and a little over, for example 164 for 81 cells,
  // which is more than a chain without a cycle can need.
  return EnterPointOf(square, 0, int(squaresArray.size()) * 2 + 2);
}

void FieldBoard::GetSquareSequenceStep(Sequence& sequence) const {
  // The caller seeds the sequence with its first cell; an empty one is left alone. The limit ends
  // the walk when the nextSquare links form a loop, since a path without one cannot hold more
  // cells than the field. Holes are not added.
  const size_t limit = squaresArray.size() + 1;
  while (!sequence.empty() && sequence.size() <= limit) {
    Square* n = sequence.back()->nextSquare;
    if (!n || n->IsNone()) break;
    sequence.push_back(n);
  }
}

std::vector<FieldBoard::Sequence> FieldBoard::ListofSequences(const std::vector<Square*>& starts) const {
  std::vector<Sequence> out;
  out.reserve(starts.size());
  for (Square* start : starts) {
    Sequence seq{start};
    GetSquareSequenceStep(seq);
    // The walk ran from the start downwards; turned round, index 0 is the cell where falling ends
    // and the last index is the start. An entry A leading to B and then C gives C, B, A.
    std::reverse(seq.begin(), seq.end());
    out.push_back(std::move(seq));
  }
  return out;
}

// Sequences that begin at entries come first. Cells none of them covers, such as a part cut off by
// holes, then get the chain they belong to. The walk reads nextSquare, so directions must be set
// first.
std::vector<FieldBoard::Sequence> FieldBoard::GetSquareSequence() const {
  std::vector<Square*> entries;
  for (Square* s : squaresArray)
    if (s && s->isEnterPoint) entries.push_back(s);
  std::vector<Sequence> result = ListofSequences(entries);

  std::unordered_set<const Square*> covered;
  for (const auto& seq : result) covered.insert(seq.begin(), seq.end());
  std::vector<Square*> chainStarts;
  const size_t limit = squaresArray.size() + 1;
  for (Square* s : squaresArray) {
    if (!s || covered.contains(s)) continue;
    // Climbs to the highest cell of the chain that is not a hole. `covered` does not grow in this
    // loop, so a cut-off chain of three cells adds its start three times, and callers may meet the
    // same sequence repeatedly.
    Square* cur = s;
    for (size_t steps = 0; steps <= limit; ++steps) {
      Square* p = cur->GetPreviousSquare(false);
      if (p && p->IsNone()) p = nullptr;
      if (!p) break;
      cur = p;
    }
    chainStarts.push_back(cur);  // the same start may be listed more than once
  }
  auto chains = ListofSequences(chainStarts);
  result.insert(result.end(), std::make_move_iterator(chains.begin()), std::make_move_iterator(chains.end()));
  return result;
}

void FieldBoard::SetOrderInSequence() {
  for (const auto& seq : GetSquareSequence())
    for (size_t i = 0; i < seq.size(); ++i) {
      // The number counts from the bottom, 0 being where falling ends. Where two chains merge, as
      // A to C to D and B to C to D, the shared cells get the same number from both (D 0, C 1),
      // while `sequence` keeps the chain written last.
      seq[i]->orderInSequence = int(i);
      seq[i]->sequence = seq;
    }
}

// Returns the cells of every sequence that contains the square, one after another, so cells shared
// by merging chains appear more than once. The sequences are worked out afresh on each call, which
// is costly in a loop over cells; the stored `sequence` of a cell is the cheap way.
std::vector<Square*> FieldBoard::GetCurrentSequence(Square* square) const {
  std::vector<Square*> out;
  for (const auto& seq : GetSquareSequence())
    if (std::find(seq.begin(), seq.end(), square) != seq.end()) out.insert(out.end(), seq.begin(), seq.end());
  return out;
}

// ---- Centre and placement --------------------------------------------------------------

Vector2 FieldBoard::GetCenter() const {
  // The middle of the box around the cell positions, holes included, so a ragged field is centred
  // by its full grid. lowest() is needed for the maxima because min() of a float is the smallest
  // positive value, and a field at negative coordinates would come out wrong. Without cells the
  // field's own position is returned.
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  bool any = false;
  for (const Square* s : squaresArray) {
    if (!s) continue;
    const Vector3 p = s->WorldPosition();
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    any = true;
  }
  if (!any) return Vector2(transform().position());
  return Vector2{minX, minY} + (Vector2{maxX, maxY} - Vector2{minX, minY}) * 0.5f;
}

void FieldBoard::SetPivot() {
  // Created once and reused, so calling again only measures the centre anew. As a child of the
  // field the pivot travels with it, which is what SetPosY and SetPosition count on.
  if (!pivot) {
    platform::GameObject* p = scene().CreateObject("Pivot", &transform());
    pivot = p;
  }
  const Vector2 c = GetCenter();
  pivot->transform().SetPosition({c.x, c.y, transform().position().z});
}

Vector2 FieldBoard::GetPosition() const { return pivot ? Vector2(pivot->transform().position()) : Vector2{}; }

void FieldBoard::SetPosY(float y) {
  if (!pivot) return;
  Vector3 p = transform().position();
  // Shifts the field by the distance the pivot is off. With the field at 2, its pivot at -3 and y
  // = 0, the field moves by 3 to 5 and the pivot lands on 0.
  p.y += y - pivot->transform().position().y;
  transform().SetPosition(p);
}

void FieldBoard::SetPosition(Vector2 pos) {
  if (!pivot) return;
  Vector3 p = transform().position();
  const Vector3 pv = pivot->transform().position();
  p.x += pos.x - pv.x;
  p.y += pos.y - pv.y;
  transform().SetPosition(p);
}

platform::Rect FieldBoard::GetFieldRect() const {
  const Square* first = GetSquare(0, 0);
  const Square* last = GetSquare(fieldData.maxCols - 1, fieldData.maxRows - 1);
  if (!first || !last) return {};
  const Vector3 a = first->WorldPosition(), b = last->WorldPosition();
  // Spans the positions of the two corner cells, without the half cell around them. Height comes
  // out negative, as the last row lies below the first; use GetFieldBounds for a normalised
  // rectangle with the cells' full extent.
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

std::optional<platform::Rect> FieldBoard::GetFieldBounds() const {
  const Square* first = GetSquare(0, 0);
  const Square* last = GetSquare(fieldData.maxCols - 1, fieldData.maxRows - 1);
  if (!first || !last) return std::nullopt;
  const Vector3 a = first->WorldPosition(), b = last->WorldPosition();
  // Half a cell, in world units, from the cells' own spacing.
  const int cols = fieldData.maxCols, rows = fieldData.maxRows;
  // Nine columns whose outer cells lie 9.6 apart give 9.6 / 8 = 1.2 per cell, so 0.6 for half, and
  // the bounds become 10.8 wide. A single column has no spacing to measure and falls back on
  // squareWidth; the test also avoids dividing by zero.
  const float hw = (cols > 1 ? std::fabs(b.x - a.x) / float(cols - 1) : squareWidth) / 2;
  const float hh = (rows > 1 ? std::fabs(b.y - a.y) / float(rows - 1) : squareHeight) / 2;
  return platform::Rect{std::min(a.x, b.x) - hw, std::min(a.y, b.y) - hh, std::fabs(b.x - a.x) + 2 * hw,
                        std::fabs(b.y - a.y) + 2 * hh};
}

// ---- Filling ---------------------------------------------------------------------------

Item* FieldBoard::GenSimpleItem(bool falling, Square* square) {
  return square ? square->GenItem(falling, ItemsTypes::NONE, -1) : nullptr;
}

// Fills cells that are not holes, can take an item and have none. Presets are used only for the
// first fill (`falling` false). During play, cells below a solid one are skipped, while the first
// fill covers them too.
void FieldBoard::GenerateNewItems(bool falling) {
  for (size_t i = 0; i < squaresArray.size(); ++i) {
    Square* sq = squaresArray[i];
    if (!sq || sq->IsNone() || !sq->CanGoInto() || sq->item) continue;
    if (falling && sq->IsHaveSolidAbove()) continue;
    const auto& preset = i < fieldData.levelSquares.size() ? fieldData.levelSquares[i].item : nullptr;
    if (!falling && preset && preset->IsSet()) {
      // Monsters take no authored colour; -1 is also what GenSimpleItem passes.
      const int color = preset->ItemType == ItemsTypes::Monster ? -1 : preset->Color;
      Item* it = sq->GenItem(false, preset->ItemType, color);
      if (sq->IsNone()) return;
      if (it) {
        // Presets keep their authored colour through the clean-up.
        it->tutorialItem = true;
        it->itemForEditor = preset;
        sq->SetItem(it);
      }
    }
    // Tested again because the preset above may have filled the cell. A preset that produced no
    // item falls through to an ordinary one.
    if (!sq->item) GenSimpleItem(falling, sq);
  }
}

void FieldBoard::RegenItems(bool) {
  for (Square* sq : squaresArray) {
    if (!sq || sq->IsNone() || !sq->CanGoInto() || sq->IsHaveSolidAbove()) continue;
    Item* it = sq->item;
    // Only plain items change colour; bonuses, ingredients and monsters keep theirs. Presets are
    // not exempt here, unlike in ChangeFoundCombines.
    if (it && it->currentType == ItemsTypes::NONE && it->colorableComponent) it->colorableComponent->RandomizeColor();
  }
}

// Turns up to two random plain items into marmalade, sparing presets. With one candidate there is
// one marmalade, with none the field is unchanged.
void FieldBoard::CreateMarmalade() {
  std::vector<Item*> candidates;
  for (Item* it : GetItems(true, nullptr, true))
    if (!it->tutorialItem) candidates.push_back(it);
  if (candidates.empty()) return;
  candidates[size_t(platform::Random::Range(0, int(candidates.size())))]->SetType(ItemsTypes::MARMALADE);
  // The item just converted has left the field; it is not a candidate for the second one.
  std::vector<Item*> rest;
  for (Item* it : candidates)
    if (it->currentType != ItemsTypes::MARMALADE && !it->tutorialItem && it->square && it->gameObject().activeSelf())
      rest.push_back(it);
  if (rest.empty()) return;
  rest[size_t(platform::Random::Range(0, int(rest.size())))]->SetType(ItemsTypes::MARMALADE);
}

void FieldBoard::ChangeFoundCombines(const std::vector<ItemList>& combines) {
  for (const auto& c : combines)
    for (Item* it : c)
      if (it && !it->tutorialItem && it->colorableComponent) it->colorableComponent->RandomizeColor();
}

// Each pass searches, recolours what it found, searches again and looks for squares that would
// make marmalade, then lets a frame go by. New colours can form new matches, so passes repeat
// until the second search has nothing left to recolour. A square found in a pass forces another
// one, because its new colours have not been searched yet.
platform::Routine FieldBoard::DeleteMatches() {
  std::vector<ItemList> combs, allFoundCombines, bonusCombines;
  auto search = [this](std::vector<ItemList>& all) {
    LevelManager* lm = Controller();
    if (!lm) {
      // Without a controller both lists come back empty, so the search gives no reason for another
      // pass.
      all.clear();
      return std::vector<ItemList>{};
    }
    return lm->GetCombines(*this, all);
  };
  for (int pass = 1;; ++pass) {
    combs = search(allFoundCombines);
    ChangeFoundCombines(combs);
    ChangeFoundCombines(allFoundCombines);
    combs = search(allFoundCombines);
    bonusCombines.clear();
    // A square of presets cannot be recoloured; the search passes over it.
    if (auto square = GetMarmaladeCombines(*this, true); !square.empty()) bonusCombines.push_back(std::move(square));
    ChangeFoundCombines(bonusCombines);
    co_await platform::EndOfFrame{};
    // A combination made only of presets is no reason to go on: nothing recolours it.
    if (!AnyRecolourable(combs) && !AnyRecolourable(allFoundCombines) && bonusCombines.empty()) break;
    if (pass >= kMaxCleanupPasses) {
      platform::Log::Warn("field {}: ready matches still stand after {} passes; the field starts with them",
                          gameObject().name, pass);
      break;
    }
  }
  // Wait until nothing falls: the items of the field now, while they exist and are active.
  struct WaitWhileFall {
    // Refs and not plain pointers: items may be destroyed during the frames this wait lasts, and
    // KeepWaiting tests each one before touching it.
    std::vector<platform::Ref<Item>> items;
    bool KeepWaiting() const {
      for (const auto& it : items)
        if (it && it->gameObject().activeInHierarchy() && it->falling) return true;
      return false;
    }
  };
  WaitWhileFall wait;
  for (Item* it : GetItems(false, nullptr, true)) {
    // Activated before the wait begins, since KeepWaiting passes over inactive items and would not
    // hold the start for them.
    it->gameObject().SetActive(true);
    wait.items.emplace_back(it);
  }
  co_await std::move(wait);
  // The controller is fetched anew because frames have passed since the last look. This hand-over
  // is the end of the field's preparation, so it must come after the wait.
  if (LevelManager* lm = Controller()) lm->gameStatus(GameState::WaitForPopup);
}

// ---- Lookups ---------------------------------------------------------------------------

Square* FieldBoard::GetSquare(Vector2 v) const {
  // x is the column and y the row, each rounded to the nearest whole number; halves go away from
  // zero, so 2.5 becomes 3.
  return GetSquare(int(std::lround(v.x)), int(std::lround(v.y)), false);
}

std::vector<Square*> FieldBoard::GetSquares(bool) const {
  std::vector<Square*> out;
  out.reserve(squaresArray.size());
  for (Square* s : squaresArray)
    if (s) out.push_back(s);
  return out;
}

// Lists items in cell order, row by row from the top, each once even if several cells point to it.
// The filters combine: onlySimple wants both the current and the next type to be NONE,
// nonDestroying drops items on their way out, and exceptItems may be null.
std::vector<Item*> FieldBoard::GetItems(bool onlySimple, const std::vector<Item*>* exceptItems, bool nonDestroying) const {
  std::vector<Item*> out;
  out.reserve(squaresArray.size());
  SeenItems seen(squaresArray.size());
  for (const Square* s : squaresArray) {
    Item* it = s ? s->item : nullptr;
    if (!it) continue;
    if (onlySimple && (it->currentType != ItemsTypes::NONE || it->nextType != ItemsTypes::NONE)) continue;
    if (nonDestroying && it->destroying) continue;
    if (exceptItems && Contains(*exceptItems, it)) continue;
    if (!seen.Insert(it)) continue;
    out.push_back(it);
  }
  return out;
}

std::vector<Item*> FieldBoard::GetItemsByType(ItemsTypes type) const {
  std::vector<Item*> out;
  for (Item* it : GetItems(false, nullptr, true))
    if (it->currentType == type) out.push_back(it);
  return out;
}

std::vector<Item*> FieldBoard::GetItemsByColor(int color) const {
  std::vector<Item*> out;
  for (Item* it : GetItems(false, nullptr, true))
    if (it->color() == color) out.push_back(it);
  return out;
}

// Unlike GetItemsByType this keeps items that are being destroyed, and it answers with cells.
std::vector<Square*> FieldBoard::GetSquaresByItemType(ItemsTypes type) const {
  std::vector<Square*> out;
  for (Square* s : squaresArray)
    if (s && s->item && s->item->currentType == type) out.push_back(s);
  return out;
}

std::vector<Item*> FieldBoard::GetRandomItems(int count) const {
  const std::vector<Item*> pool = GetItems(true, nullptr, true);
  // Clamping to the pool's size is what lets the loop below end: asking for 8 of 5 items gives 5,
  // and a negative count gives none. The loop draws again on a repeat, so it also needs the pool
  // to be free of duplicates, which GetItems ensures.
  const size_t n = size_t(std::clamp(count, 0, int(pool.size())));
  std::vector<Item*> out;
  while (out.size() < n) {
    Item* it = pool[size_t(platform::Random::Range(0, int(pool.size())))];
    if (!Contains(out, it)) out.push_back(it);
  }
  return out;
}

std::vector<Item*> FieldBoard::GetAllExtaItems() const {
  std::vector<Item*> out;
  for (Item* it : GetItems())
    if (it->currentType != ItemsTypes::NONE && it->Combinable) out.push_back(it);
  return out;
}

// Cells that an entry can refill: free, without an item, not under a solid cell, and on a sequence
// that CreateField marked as linked to an entry.
std::vector<Square*> FieldBoard::GetEmptySquares() const {
  std::vector<Square*> out;
  for (Square* s : squaresArray)
    if (s && s->IsFree() && !s->item && !s->IsHaveSolidAbove() && s->linkedEnterSquare && s->enterSquare &&
        s->enterSquare->isEnterPoint)
      out.push_back(s);
  return out;
}

std::vector<Square*> FieldBoard::GetBottomRow() const {
  std::vector<Square*> out;
  // The front of a sequence is where falling ends. A cell may be listed more than once, since
  // GetSquareSequence can repeat a chain and merging chains share their end.
  for (const auto& seq : GetSquareSequence())
    if (!seq.empty() && !seq.front()->IsNone()) out.push_back(seq.front());
  return out;
}

std::vector<Square*> FieldBoard::GetTopRow() const {
  std::vector<Square*> out;
  for (int col = 0; col < fieldData.maxCols; ++col)
    for (int row = 0; row < fieldData.maxRows; ++row)
      if (Square* s = GetSquare(col, row); s && !s->IsNone()) {
        out.push_back(s);
        break;
      }
  return out;
}

// Looks for the first free cell from above, whereas GetTopRow takes the first one that is not a
// hole, blocked or not.
Square* FieldBoard::GetTopSquareInCol(int col) const {
  for (int row = 0; row < fieldData.maxRows; ++row)
    if (Square* s = GetSquare(col, row); s && s->IsFree()) return s;
  return nullptr;
}

// Items that cannot be swapped away: their cell has no cross neighbours, or does not let its item
// out.
std::vector<Item*> FieldBoard::GetLonelyItemsOrCage() const {
  std::vector<Item*> out;
  for (const Square* s : squaresArray)
    if (s && s->item && (s->GetAllNeghborsCross().empty() || !s->CanGoOut()) && !Contains(out, s->item))
      out.push_back(s->item);
  return out;
}

std::vector<Square*> FieldBoard::GetFieldSeqment(platform::Rect rect) const {
  // Min and max put the edges in order, so a rectangle with negative width or height works too.
  // Both ends are included: x = 2 with width 2 gives columns 2, 3 and 4. Whatever GetSquare
  // returns is stored, so entries can be null.
  const int x0 = int(std::lround(std::min(rect.x, rect.x + rect.width)));
  const int x1 = int(std::lround(std::max(rect.x, rect.x + rect.width)));
  const int y0 = int(std::lround(std::min(rect.y, rect.y + rect.height)));
  const int y1 = int(std::lround(std::max(rect.y, rect.y + rect.height)));
  std::vector<Square*> out;
  for (int row = y0; row <= y1; ++row)
    for (int col = x0; col <= x1; ++col) out.push_back(GetSquare(col, row));
  return out;
}

int FieldBoard::CountSquaresByType(std::string_view typeName) const {
  if (typeName.starts_with(TargetScripts::TargetKinds::kNamespace))
    typeName.remove_prefix(TargetScripts::TargetKinds::kNamespace.size());
  SquareTypes t{};
  if (!Parse(typeName, t)) return 0;
  // Counts layers and not cells, so a cell with two layers of the type adds 2. A name that does
  // not parse counts as 0.
  int n = 0;
  for (const Square* s : squaresArray)
    if (s)
      for (const Square* layer : s->subSquares)
        if (layer->type == t) ++n;
  return n;
}

std::vector<TargetScripts::TargetSystem::TargetComponent*> FieldBoard::GetTargetObjects() const {
  std::vector<TargetScripts::TargetSystem::TargetComponent*> out;
  // The search covers the whole scene; the IField on the same object tells which field a target
  // belongs to.
  for (auto* tc : scene().FindObjectsOfType<TargetScripts::TargetSystem::TargetComponent>())
    if (auto* f = tc->GetComponent<Items::IField>(); f && f->GetField() == this) out.push_back(tc);
  return out;
}

std::vector<Items::ILongDestroyable*> FieldBoard::GetDestroyingItems() const {
  std::vector<Items::ILongDestroyable*> out;
  for (auto* d : scene().FindObjectsOfType<Items::ILongDestroyable>())
    if (!d->IsAnimationFinished() && d->CanBeStarted()) out.push_back(d);
  // Lower priority numbers come first. The stable sort keeps the order in which the scene returned
  // objects of equal priority.
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->GetPriority() < b->GetPriority(); });
  return out;
}

std::string FieldBoard::GetIngredientName() const {
  LevelManager* lm = Controller();
  if (!lm || !lm->levelData || lm->levelData->subTargetsContainers.empty()) return "";
  auto& level = *lm->levelData;
  std::vector<std::string> onField;
  for (Item* it : GetItems(false, nullptr, true))
    if (it->currentType == ItemsTypes::INGREDIENT)
      if (auto* pb = it->GetComponent<Items::PoolBehaviour>()) onField.push_back(pb->name);
  for (const auto& sub : level.subTargetsContainers) {
    if (!sub || !sub->targetTemplate || !level.targetObject) continue;
    const std::string name = sub->targetTemplate->name();
    const int need = level.targetObject->GetCount(sub->extraObject.name());
    const int have = int(std::count(onField.begin(), onField.end(), name));
    // Picks the first ingredient still needed in greater number than the field already holds: with
    // 2 needed and 1 on the field its name is returned, with 2 on the field the next target is
    // tried. An empty string means nothing has to be dropped.
    if (need >= 1 && need > have) return name;
  }
  return "";
}

std::vector<Items::Waypoint> FieldBoard::GetWaypoints(Square* startSquare, Square* destSquare) const {
  std::vector<Square*> list;
  return GetWaypoints(startSquare, destSquare, list);
}

std::vector<Items::Waypoint> FieldBoard::GetWaypoints(Square* startSquare, Square* destSquare,
                                                      std::vector<Square*>& list) const {
  const size_t limit = squaresArray.size() + 1;
  Square* at = startSquare;
  // The walk follows nextSquare (through teleports) while the next cell is free.
  while (at && at != destSquare && list.size() <= limit) {
    // The start goes in without a test for being free, and only if the caller's list is empty; a
    // list with content is extended. If start and destination are the same cell, nothing is added.
    if (list.empty()) list.push_back(at);
    Square* n = at->nextSquare;
    // A blocked cell ends the path early, so the last waypoint need not be the destination.
    if (!n || !n->IsFree()) break;
    list.push_back(n);
    at = n;
  }
  std::vector<Waypoint> out;
  out.reserve(list.size());
  for (Square* s : list) out.emplace_back(s->WorldPosition(), s);
  return out;
}

// ---- Actions ---------------------------------------------------------------------------

void FieldBoard::DestroyItemsAround(Square* square, Item* item1) {
  LevelManager* lm = Controller();
  if (!square || !lm) return;
  (void)item1;  // the exploding bonus; reported with the full destruction
  for (Item* it : lm->GetItemsAround9(square))
    if (it && (it->Combinable || it->Explodable())) it->DestroyItemImmediately();
  for (Square* s : lm->GetSquaresAroundSquare(square))
    if (s) s->DestroyBlock();
}

void FieldBoard::MonsterAction() {
  // Runs once until ClearMonsterActionState lowers the flag, so repeated calls within a turn
  // neither move monsters again nor add more of them.
  if (IsExecuteMonsterAction) return;
  ExchangeMonsterPos();
  CheckMonsterCount();
  IsExecuteMonsterAction = true;
}

namespace {
bool RestsOnItsCell(const Item* it) {
  // The cell must point back to the item, which fails while an item is changing places. The
  // distance test below ignores z, as items may be drawn at another depth than their cell.
  if (!it || !it->square || it->square->item != it || it->falling || it->needFall || it->destroying) return false;
  const Vector3 d = it->transform().position() - it->square->WorldPosition();
  return Vector2(d.x, d.y).magnitude() < 0.01f;
}
}  // namespace

void FieldBoard::ExchangeMonsterPos() {
  for (Square* s : squaresArray) {
    if (!s || !s->item || s->item->currentType != ItemsTypes::Monster) continue;
    auto* monster = dynamic_cast<Items::ItemMonster*>(s->item.get());
    if (!monster || monster->IsExchanged() || GetMonsterCanExchanged(s).empty()) continue;
    // Only a monster resting on its cell over an item resting on the cell below walks: one
    // that a swap or a fall is still carrying would start from wherever it has got to
    // and leave the item it changes places with off its cell for good. It walks at a
    // later turn end.
    if (!RestsOnItsCell(monster) || !RestsOnItsCell(s->GetNeighborBottom() ? s->GetNeighborBottom()->item : nullptr))
      continue;
    monster->ConstraintSwitchDirection({0, -1, 0});
    // Marks the monster as having walked. The rows are scanned downwards, so without the mark a
    // monster that moved one row down could be met again and walk twice in a turn.
    monster->SetExchanged(true);
  }
}

void FieldBoard::CheckMonsterCount() {
  const int generators = CountSquaresByType("MonsterGenerator");
  const int monsters = int(GetItemsByType(ItemsTypes::Monster).size());
  LevelManager* lm = Controller();
  const int remaining = (lm && lm->levelData && lm->levelData->targetObject) ? lm->levelData->targetObject->CountTargetSublevel() : 0;
  // Adds one monster at most per call, and only while there are fewer than both the generators and
  // the number still to be collected. With 2 generators, 1 monster and 3 to collect one is added;
  // with 1 to collect none is. Without a controller or target the remaining number is 0, so none
  // appear.
  if (monsters < generators && monsters < remaining) {
    auto cells = GetNoMonsterGenerator();
    if (!cells.empty()) cells[size_t(platform::Random::Range(0, int(cells.size())))]->CreateItem(ItemsTypes::Monster);
  }
}

void FieldBoard::ClearMonsterActionState() {
  if (!IsExecuteMonsterAction) return;
  IsExecuteMonsterAction = false;
  for (Item* it : GetItemsByType(ItemsTypes::Monster))
    if (auto* m = dynamic_cast<Items::ItemMonster*>(it)) m->SetExchanged(false);
}

std::vector<Square*> FieldBoard::GetMonsterCanExchanged(Square* square) const {
  std::vector<Square*> out;
  if (!square) return out;
  // Only rows above the cell in its own column are looked at, so the list is empty for row 0, and
  // ExchangeMonsterPos leaves a monster with an empty list where it is.
  for (int row = 0; row < square->row; ++row)
    if (Square* s = GetSquare(square->col, row); s && s->item && s->item->currentType != ItemsTypes::Monster)
      out.push_back(s);
  return out;
}

std::vector<Square*> FieldBoard::GetNoMonsterGenerator() const {
  std::vector<Square*> out;
  auto isMonster = [](const Square* s) { return s && s->item && s->item->currentType == ItemsTypes::Monster; };
  for (Square* s : squaresArray) {
    // A monster takes the place of an item at rest only, not of one a swap or a fall still
    // carries (the swap would be left with a partner that has gone).
    if (!s || s->type != SquareTypes::MonsterGenerator || !s->item || isMonster(s) || !RestsOnItsCell(s->item)) continue;
    auto around = s->GetAllNeghborsCross();
    // A generator with a monster directly beside, above or below it is passed over, which keeps
    // new monsters from appearing next to others.
    if (std::none_of(around.begin(), around.end(), isMonster)) out.push_back(s);
  }
  return out;
}

bool FieldBoard::GetIsHaveTypeItemNeighbor(Square* square, ItemsTypes type) const {
  if (!square) return false;
  // Checks the four direct neighbours, diagonals excluded; a missing neighbour or one without an
  // item simply does not match.
  for (Square* n : {square->GetNeighborLeft(), square->GetNeighborRight(), square->GetNeighborTop(), square->GetNeighborBottom()})
    if (n && n->item && n->item->currentType == type) return true;
  return false;
}

}  // namespace Quillet::Scripts::Level
