#include "board/AutoBlock.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "turn/LevelManager.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Template.h"

#include <string>
#include <string_view>

namespace Quillet::Scripts::Blocks {

platform::Ref<AutoBlock> AutoBlock::Instance;

namespace {
constexpr std::string_view kShapes[] = {"Sugar2_1", "Sugar1_2", "Sugar2_2", "Sugar2_3"};
}  // namespace

void AutoBlock::Configure(platform::Settings& s) {
  std::string shape;
  if (!s.Read("TreasureType", shape)) return;
  for (int i = 0; i < 4; ++i)
    if (shape == kShapes[i]) {
      TreasureType = TreasureSquareTypes(i);
      return;
    }
  s.Fail("TreasureType", "unknown shape '" + shape + "' (Sugar2_1, Sugar1_2, Sugar2_2, Sugar2_3)");
}

platform::Vector2Int AutoBlock::Size(TreasureSquareTypes t) {
  switch (t) {
    case TreasureSquareTypes::Sugar2_1: return {1, 2};
    case TreasureSquareTypes::Sugar1_2: return {2, 1};
    case TreasureSquareTypes::Sugar2_2: return {2, 2};
    case TreasureSquareTypes::Sugar2_3: return {3, 2};
  }
  return {1, 1};
}

Square* AutoBlock::Cell() const {
  platform::Transform* parent = transform().parent();
  return parent ? parent->gameObject().GetComponent<Square>() : nullptr;
}

Square* AutoBlock::Piece() const { return GetComponent<Square>(); }

void AutoBlock::Start() {
  Instance = this;
  if (Square* piece = Piece()) piece->undestroyable = true;
  getSquareAround();
  started_ = true;
}

void AutoBlock::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void AutoBlock::getSquareAround() {
  squareArounds.clear();
  Square* c = Cell();
  if (!c) return;
  auto below = [](Square* s) { return s ? s->GetNeighborBottom(true, false) : nullptr; };
  auto right = [](Square* s) { return s ? s->GetNeighborRight(true, false) : nullptr; };
  std::vector<Square*> cells;
  switch (TreasureType) {
    case TreasureSquareTypes::Sugar2_1: cells = {below(c)}; break;
    case TreasureSquareTypes::Sugar1_2: cells = {right(c)}; break;
    case TreasureSquareTypes::Sugar2_2: cells = {below(c), right(c), right(below(c))}; break;
    case TreasureSquareTypes::Sugar2_3:
      cells = {below(c), right(c), right(right(c)), right(below(c)), right(right(below(c)))};
      break;
  }
  for (Square* s : cells)
    if (s) squareArounds.push_back(s);
}

int AutoBlock::CheckBorderSquare(const std::vector<Square*>& cells) const {
  // The block layers are the cell's children that carry a Square; the piece is one of
  // them on its own cell.
  auto layers = [](const Square* s) {
    int n = 0;
    if (!s) return n;
    for (platform::GameObject* child : s->transform().children())
      if (child && child->IsAlive() && child->GetComponent<Square>()) ++n;
    return n;
  };
  int n = layers(Cell());
  for (const Square* s : cells) n += layers(s);
  return n;
}

int AutoBlock::CheckSqareNum() {
  squareNum = CheckBorderSquare(squareArounds);
  return squareNum;
}

void AutoBlock::Update() {
  if (!started_) return;
  if (platform::Input::GetKeyDown(platform::KeyCode::O))
    platform::Log::Info("次级方块还剩： {}", CheckSqareNum());
  // Only the field in play releases its pieces, and only while it is played: a field
  // waiting its turn keeps its gold for when it is reached.
  Core::LevelManager* lm = Core::LevelManager::THIS.get();
  Square* c = Cell();
  Square* piece = Piece();
  if (!lm || !c || !piece || c->field != lm->field()) return;
  const GameState state = lm->gameStatus();
  if (state != GameState::Playing && state != GameState::Tutorial) return;
  if (CheckSqareNum() != 1) return;
  piece->undestroyable = false;
  if (!c->item) {
    platform::Log::Info("非宝藏目标模式");
    return;
  }
  // Destroying the cell's top layer hands the piece to the gold target; a cell that
  // already lost a layer in this destruction declines, and the next frame tries again.
  c->DestroyBlock(true);
}

void AutoBlock::Place(const Square& cell) {
  const platform::Vector2Int size = Size(TreasureType);
  const Level::FieldBoard* f = cell.field;
  const float w = f ? f->squareWidth : 1.2f, h = f ? f->squareHeight : 1.2f;
  const platform::Vector3 cellScale = cell.transform().localScale();
  const float sx = cellScale.x != 0 ? cellScale.x : 1.f, sy = cellScale.y != 0 ? cellScale.y : 1.f;
  // Rows grow downwards, columns to the right of the top-left cell.
  transform().SetLocalPosition({float(size.x - 1) * w * 0.5f / sx, -float(size.y - 1) * h * 0.5f / sy, -0.01f});
  transform().SetLocalScale({0.95f, 0.95f, 0.95f});
}

}  // namespace Quillet::Scripts::Blocks
