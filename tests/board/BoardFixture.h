#pragma once
// A tiny world for board tests: an engine, a level controller, an object pool and one
// field built headless from rows of cell tokens, e.g.
//
//   board_test::BoardWorld world;
//   auto* field = world.Build({"^ ^ ^",
//                              ". # .",
//                              "S . ."});
//
// A token is a base character, then modifiers:
//   base   . or E  empty cell         #  hole (no cell)      ^  entry cell
//          S  solid block             s  sugar               J  jelly
//          W  wire                    U  undestroyable       M  monster generator
//          G  gold (a 2 x 1 piece)    T  thriving block      @  spiral (an item)
//   then   +  one more layer of the base block ("s++" is three sugar layers)
//          ^  entry cell              v A < >  fall direction down, up, left, right
//          0-5  an item preset of that colour (kept through the clean-up)
//          v h p m j t  after a colour: that preset is a vertical or horizontal striped
//                       item, a package, a multicolour item, a marmalade, a time bomb
// Cells fall down unless a direction is given. Teleports are added with Teleport().
#include "game/World.h"
#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "items/ObjectPooler.h"
#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace board_test {

using Quillet::Scripts::GameState;
using Quillet::Scripts::ItemsTypes;
using Quillet::Scripts::LIMIT;
using Quillet::Scripts::SquareTypes;
using Quillet::Scripts::Blocks::Square;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::Items::Item;
using Quillet::Scripts::Items::ObjectPooler;
using Quillet::Scripts::Level::FieldBoard;
using Quillet::Scripts::Level::FieldData;
using Quillet::Scripts::Level::ItemForEditor;
using Quillet::Scripts::Level::LevelData;
using Quillet::Scripts::Level::SquareBlocks;

// One cell from a token (see the top of this file). Fails the test on a bad token.
inline SquareBlocks ParseCell(const std::string& token) {
  SquareBlocks c;
  c.block = SquareTypes::EmptySquare;
  c.direction = {0, -1};
  if (token.empty()) return c;
  SquareTypes* layered = nullptr;
  switch (token[0]) {
    case '.': case 'E': break;
    case '#': c.block = SquareTypes::NONE; break;
    case '^': c.enterSquare = true; break;
    case 'S': c.block = SquareTypes::SolidBlock; layered = &c.block; break;
    case 's': c.block = SquareTypes::SugarSquare; layered = &c.block; break;
    case 'J': c.block = SquareTypes::JellyBlock; layered = &c.block; break;
    case 'W': c.block = SquareTypes::WireBlock; layered = &c.block; break;
    case 'U': c.block = SquareTypes::UndestrBlock; layered = &c.block; break;
    case 'M': c.block = SquareTypes::MonsterGenerator; layered = &c.block; break;
    case 'G': c.block = SquareTypes::GoldSquare; layered = &c.block; break;
    case 'T': c.block = SquareTypes::ThrivingBlock; layered = &c.block; break;
    case '@': c.obstacle = SquareTypes::SpiralBlock; c.obstacleLayer = 1; break;
    default: ADD_FAILURE() << "unknown cell token '" << token << "'";
  }
  if (layered) c.blockLayer = 1;
  for (size_t i = 1; i < token.size(); ++i) {
    const char m = token[i];
    if (m == '+' && layered) ++c.blockLayer;
    else if (m == '^') c.enterSquare = true;
    else if (m == 'v') c.direction = {0, -1};
    else if (m == 'A') c.direction = {0, 1};
    else if (m == '<') c.direction = {-1, 0};
    else if (m == '>') c.direction = {1, 0};
    else if (m >= '0' && m <= '5') {
      c.item = std::make_shared<ItemForEditor>();
      c.item->Color = m - '0';
      c.item->Texture = "item_" + std::string(1, m);
    } else if (c.item && std::string_view("vhpmjt").find(m) != std::string_view::npos) {
      static const std::map<char, ItemsTypes> kinds{
          {'v', ItemsTypes::VERTICAL_STRIPED}, {'h', ItemsTypes::HORIZONTAL_STRIPED}, {'p', ItemsTypes::PACKAGE},
          {'m', ItemsTypes::MULTICOLOR},       {'j', ItemsTypes::MARMALADE},          {'t', ItemsTypes::TimeBomb}};
      c.item->ItemType = kinds.at(m);
    } else ADD_FAILURE() << "unknown modifier '" << m << "' in cell token '" << token << "'";
  }
  return c;
}

inline std::vector<std::string> Tokens(const std::string& row) {
  std::istringstream in(row);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// A field record from rows of tokens (every row the same number of tokens).
inline FieldData MakeField(const std::vector<std::string>& rows) {
  FieldData f;
  f.maxRows = int(rows.size());
  f.maxCols = rows.empty() ? 0 : int(Tokens(rows[0]).size());
  f.levelSquares.clear();
  for (int r = 0; r < f.maxRows; ++r) {
    auto tokens = Tokens(rows[size_t(r)]);
    EXPECT_EQ(int(tokens.size()), f.maxCols) << "row " << r;
    for (int c = 0; c < f.maxCols; ++c) {
      SquareBlocks cell = ParseCell(c < int(tokens.size()) ? tokens[size_t(c)] : ".");
      cell.position = {c, r};
      f.levelSquares.push_back(cell);
    }
  }
  return f;
}

// A teleport from one cell to another (both as (col, row)).
inline void Teleport(FieldData& f, int fromCol, int fromRow, int toCol, int toRow) {
  auto& entrance = f.levelSquares[size_t(fromCol + fromRow * f.maxCols)];
  entrance.isEnterTeleport = true;
  entrance.teleportCoordinatesLinked = {toCol, toRow};
  f.levelSquares[size_t(toCol + toRow * f.maxCols)].teleportCoordinatesLinkedBack = {fromCol, fromRow};
}

class BoardWorld {
 public:
  glimmerdale::game::World world;
  platform::Engine& engine;
  LevelManager* lm = nullptr;
  ObjectPooler* pool = nullptr;
  std::shared_ptr<LevelData> level = std::make_shared<LevelData>();

  explicit BoardWorld(uint64_t seed = 1, int colorLimit = 5) : world(Options(seed)), engine(world.engine()) {
    level->colorLimit = colorLimit;
    level->levelNum = 1;
    lm = world.levelManager();
    lm->levelData = level;
    lm->gameStatus(GameState::PrepareGame);
    pool = world.pool();
  }

  static glimmerdale::game::WorldOptions Options(uint64_t seed) {
    platform::Resources::SetRoot(GD_CONTENT_DIR);
    auto o = glimmerdale::game::WorldOptions::Bare();
    o.seed = seed;
    return o;
  }

  // Builds a field from the record (the level controller's part of it) and runs
  // CreateField. With settle, steps the engine until the clean-up has finished.
  FieldBoard* Build(FieldData data, bool settle = true) {
    level->fields = {data};
    auto* go = engine.scene().CreateObject("Field");
    auto* field = go->AddComponent<FieldBoard>();
    field->fieldData = data;
    field->squaresArray.assign(size_t(data.maxRows) * size_t(data.maxCols), nullptr);
    lm->fieldBoards.push_back(field);
    lm->CurrentSubLevel(int(lm->fieldBoards.size()));
    field->CreateField();
    if (settle) Settle();
    return field;
  }
  FieldBoard* Build(const std::vector<std::string>& rows, bool settle = true) { return Build(MakeField(rows), settle); }

  // Steps until the field's clean-up has entered WaitForPopup (at most 10 s).
  bool Settle() {
    return engine.RunUntil([this] { return lm->gameStatus() == GameState::WaitForPopup; }, 10.f);
  }
};

// The colours of the field's items as rows of tokens: a digit per colour, "." for no
// item, "#" for a hole, "x" for an item without colour.
inline std::vector<std::string> Colors(const FieldBoard& f) {
  std::vector<std::string> rows;
  for (int r = 0; r < f.fieldData.maxRows; ++r) {
    std::string row;
    for (int c = 0; c < f.fieldData.maxCols; ++c) {
      const Square* s = f.GetSquare(c, r);
      if (c) row += ' ';
      if (!s || s->IsNone()) row += '#';
      else if (!s->item) row += '.';
      else if (s->item->color() >= 0 && s->item->color() <= 9) row += char('0' + s->item->color());
      else row += 'x';
    }
    rows.push_back(row);
  }
  return rows;
}

// Gives the items the colours of rows of tokens (a digit sets that colour, anything else
// leaves the item alone). Presets are not made: the items keep being ordinary items.
inline void Paint(FieldBoard& f, const std::vector<std::string>& rows) {
  for (int r = 0; r < int(rows.size()); ++r) {
    auto tokens = Tokens(rows[size_t(r)]);
    for (int c = 0; c < int(tokens.size()); ++c) {
      Square* s = f.GetSquare(c, r);
      const char t = tokens[size_t(c)][0];
      if (s && s->item && t >= '0' && t <= '9') s->item->color(t - '0');
    }
  }
}

// Lines of three or more of one colour among combinable items (walls honoured), found
// independently of the game's match search; each as "row r" / "col c" text.
inline std::vector<std::string> ReadyLines(const FieldBoard& f) {
  std::vector<std::string> out;
  auto colorAt = [](const Square* s) { return s && s->item && s->item->Combinable ? s->item->color() : -1; };
  for (int r = 0; r < f.fieldData.maxRows; ++r)
    for (int c = 0; c < f.fieldData.maxCols; ++c) {
      const Square* s = f.GetSquare(c, r);
      const int col = colorAt(s);
      if (col < 0) continue;
      const Square* r1 = s->GetNeighborRight();
      const Square* r2 = r1 ? r1->GetNeighborRight() : nullptr;
      if (colorAt(r1) == col && colorAt(r2) == col) out.push_back("row " + std::to_string(r) + " at " + std::to_string(c));
      const Square* b1 = s->GetNeighborBottom();
      const Square* b2 = b1 ? b1->GetNeighborBottom() : nullptr;
      if (colorAt(b1) == col && colorAt(b2) == col) out.push_back("col " + std::to_string(c) + " at " + std::to_string(r));
    }
  return out;
}

}  // namespace board_test
