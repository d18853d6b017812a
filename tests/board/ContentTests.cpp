// The shipped cell, block and item templates, the pool settings, and every shipped level
// built headless as the game builds them.
#include "BoardFixture.h"

#include "level/ContentCheck.h"
#include "level/LevelFormat.h"
#include "matching/MarmaladeCombines.h"
#include "platform/Animator.h"
#include "level/TargetEditorScriptable.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

using namespace board_test;
using Quillet::Scripts::Names;
using Quillet::Scripts::Parse;
using Quillet::Scripts::ToString;
using Quillet::Scripts::Items::IColorableComponent;

// The kinds come from Names and go back through Parse, so the loop covers whatever names the enum
// lists. A kind missing from layered is expected to have exactly one template, so a new kind with
// several layers needs an entry in that map.
TEST(ShippedContent, EveryBlockKindHasItsLayers) {
  BoardWorld world;
  const std::map<SquareTypes, size_t> layered{
      {SquareTypes::SugarSquare, 3}, {SquareTypes::SolidBlock, 2}, {SquareTypes::JellyBlock, 2}};
  for (auto name : Names(SquareTypes{})) {
    SquareTypes kind{};
    ASSERT_TRUE(Parse(name, kind));
    // NONE has no block to build, and EmptySquare is loaded by its own path after the loop.
    if (kind == SquareTypes::NONE || kind == SquareTypes::EmptySquare) continue;
    auto templates = Square::GetBlockTemplates(kind);
    const size_t want = layered.contains(kind) ? layered.at(kind) : 1;
    ASSERT_EQ(templates.size(), want) << name;
    EXPECT_EQ(Square::GetLayersCount(kind), int(want)) << name;
    for (size_t i = 0; i < templates.size(); ++i) {
      auto* obj = world.engine.scene().Instantiate(*templates[i]);
      ASSERT_NE(obj, nullptr) << name;
      auto* sq = obj->GetComponent<Square>();
      ASSERT_NE(sq, nullptr) << name;
      // Gold pieces of every shape are layers of the one gold kind.
      const bool gold = kind >= SquareTypes::GoldSquare && kind <= SquareTypes::GoldSquare2X3;
      // The gold test is a range comparison, so it relies on the gold kinds standing together in
      // the enum. A kind inserted between GoldSquare and GoldSquare2X3 would be expected to build
      // a GoldSquare.
      EXPECT_EQ(sq->type, gold ? SquareTypes::GoldSquare : kind) << name;
      // The first layer carries the bare kind name and later layers count from 2: the three
      // templates of SugarSquare must show SugarSquare, SugarSquare_2 and SugarSquare_3.
      EXPECT_EQ(sq->GetSprite(), i == 0 ? std::string(name) : std::string(name) + "_" + std::to_string(i + 1));
    }
  }
  auto cell = platform::Resources::LoadTemplate("Blocks/EmptySquare");
  ASSERT_NE(cell, nullptr);
  auto* sq = world.engine.scene().Instantiate(*cell)->GetComponent<Square>();
  EXPECT_EQ(sq->type, SquareTypes::EmptySquare);
  EXPECT_EQ(sq->GetSprite(), "cell_0");
  EXPECT_TRUE(sq->canMoveIn && sq->canMoveOut);
}

// Each row pairs a pool tag with the item type its prefab must carry. Tags are unique but types
// are not: both ingredient tags give INGREDIENT. A null sprite0 marks a kind without colours.
TEST(ShippedContent, EveryItemKindComesFromThePool) {
  BoardWorld world;
  struct Kind { const char* tag; ItemsTypes type; const char* sprite0; };
  const Kind kinds[] = {{"Item", ItemsTypes::NONE, "item_0"},
                        {"MULTICOLOR", ItemsTypes::MULTICOLOR, "multicolor"},
                        {"MARMALADE", ItemsTypes::MARMALADE, "marmalade_0"},
                        {"PACKAGE", ItemsTypes::PACKAGE, "package_0"},
                        {"VERTICAL_STRIPED", ItemsTypes::VERTICAL_STRIPED, "striped_v_0"},
                        {"HORIZONTAL_STRIPED", ItemsTypes::HORIZONTAL_STRIPED, "striped_h_0"},
                        {"Ingredient1", ItemsTypes::INGREDIENT, nullptr},
                        {"Ingredient2", ItemsTypes::INGREDIENT, nullptr},
                        {"SPIRAL", ItemsTypes::SPIRAL, nullptr},
                        {"TimeBomb", ItemsTypes::TimeBomb, "timebomb_0"},
                        {"Monster", ItemsTypes::Monster, nullptr}};
  for (const Kind& k : kinds) {
    auto* obj = world.pool->GetPooledObject(k.tag);
    ASSERT_NE(obj, nullptr) << k.tag;
    auto* item = obj->GetComponent<Item>();
    ASSERT_NE(item, nullptr) << k.tag;
    EXPECT_EQ(item->currentType, k.type) << k.tag;
    EXPECT_NE(item->GetTopItemInterface(), nullptr) << k.tag;
    EXPECT_NE(item->anim, nullptr) << k.tag;
    // This has to stop the test on failure, since the next check reads the first child.
    ASSERT_GT(obj->transform().childCount(), 0u) << k.tag;
    EXPECT_EQ(item->itemAnimTransform, obj->transform().GetChild(0)) << k.tag;
    EXPECT_NE(item->GetSpriteRenderer(), nullptr) << k.tag;
    auto* colours = obj->GetComponent<IColorableComponent>();
    // For a kind without colours the component itself must be absent; an empty sprite list would
    // not pass. The sprite checks below are then skipped.
    if (!k.sprite0) {
      EXPECT_EQ(colours, nullptr) << k.tag;
      continue;
    }
    ASSERT_NE(colours, nullptr) << k.tag;
    EXPECT_EQ(colours->GetSprites(1).size(), 6u) << k.tag;
    EXPECT_EQ(colours->GetSprites(1).front(), k.sprite0) << k.tag;
  }
  // Ingredients never take part in colour matches.
  EXPECT_FALSE(world.pool->GetPooledObject("Ingredient1")->GetComponent<Item>()->Combinable);
}

// CheckContent reports on more than the pool, so the errors are filtered by file name: only one
// whose file contains PoolSettings fails this test.
TEST(ShippedContent, PoolSettingsPassTheContentCheck) {
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  platform::ContentErrors errs;
  Quillet::Scripts::Level::CheckContent(errs);
  for (const auto& e : errs.all()) EXPECT_EQ(e.file.find("PoolSettings"), std::string::npos) << e.ToString();
  auto settings = Quillet::Scripts::Items::PoolerScriptable::Load();
  ASSERT_TRUE(settings.has_value());
  // Eleven is the number of tags in the table of the pool test above. It is a lower bound, so
  // further pool entries do not break the test.
  EXPECT_GE(settings->itemsToPool.size(), 11u);
}

TEST(ShippedContent, EveryLevelBuildsWithEveryCellFedAndNoReadyMatch) {
  // The root is set by hand because the catalogue and the first level file are read before a
  // BoardWorld exists.
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  auto catalogue = Quillet::Scripts::TargetScripts::TargetSystem::TargetEditorScriptable::Load();
  ASSERT_NE(catalogue, nullptr);
  // The board features of the levels that teach them (and of one that mixes them).
  struct Expect { size_t fields; bool holes, walls, sideways, teleports, spirals; };
  // The values follow the order of Expect. Level 21, for example, must have two fields with holes,
  // sideways falls and teleports, but no walls and no spirals. A level without an entry still goes
  // through the general checks.
  const std::map<int, Expect> features{{3, {1, true, false, false, false, false}},
                                       {11, {1, true, true, true, false, false}},
                                       {12, {1, true, false, false, true, false}},
                                       {14, {1, true, false, false, false, false}},
                                       {15, {1, false, false, false, false, true}},
                                       {17, {1, true, false, false, true, false}},
                                       {20, {1, true, false, false, false, true}},
                                       {21, {2, true, false, true, true, false}}};
  int level = 1;
  for (;; ++level) {
    const std::string path = "Levels/Level_" + std::to_string(level);
    // The first missing number ends the loop, so a gap hides every level after it. The check after
    // the loop catches a gap up to the last level of the table: without level 5, level stays at 5
    // and is not greater than 21.
    if (!std::filesystem::exists(std::filesystem::path(GD_CONTENT_DIR) / (path + ".json"))) break;
    platform::ContentErrors errs;
    auto j = platform::Resources::LoadJson(path, &errs);
    ASSERT_TRUE(j.has_value()) << path;
    auto record = Quillet::Scripts::Level::Format::ReadLevel(*j, {path + ".json", "", level, catalogue.get()}, errs);
    ASSERT_TRUE(record.has_value()) << path;
    // The flags are gathered over all fields of the level, so one field with a feature is enough
    // to set it.
    bool holes = false, walls = false, sideways = false, teleports = false, spirals = false;
    for (const FieldData& data : record->fields) {
      // Each field gets a world of its own, and the level number as seed makes a failing level
      // fail the same way on the next run.
      BoardWorld world(static_cast<uint64_t>(level));
      // The colour limit and the marmalade switch must be in place before Build, because the
      // initial fill depends on them.
      world.level->colorLimit = record->colorLimit;
      world.level->enableMarmalade = record->enableMarmalade;
      FieldBoard* f = world.Build(data, false);
      ASSERT_TRUE(world.Settle()) << path;
      EXPECT_EQ(ReadyLines(*f), std::vector<std::string>{}) << path;
      EXPECT_TRUE(Quillet::Scripts::GetMarmaladeCombines(*f).empty()) << path;
      for (Square* s : f->GetSquares()) {
        const std::string where = path + " " + s->gameObject().name;
        // A hole has no feed or item to check, and skipping it also keeps it out of the other
        // flags.
        if (s->IsNone()) {
          holes = true;
          continue;
        }
        ASSERT_NE(s->enterSquare, nullptr) << where;
        // A non-null enterSquare is not enough: a chain without an entry cell takes its own top
        // cell as enterSquare, and nothing new would ever come in there.
        EXPECT_TRUE(s->enterSquare->isEnterPoint) << where << " is fed by no entry cell";
        // Starting marmalades may take a neighbouring spiral with them (a type change
        // hits the cell's blocks); otherwise every cell that takes an item has one.
        if (!record->enableMarmalade) {
          // The comparison works both ways: a cell that takes items must have one, and a cell that
          // does not must be empty.
          EXPECT_EQ(s->item != nullptr, s->CanGoInto()) << where;
        }
        walls |= !s->directionRestriction.empty();
        // A horizontal part in the direction means that items leave this cell to the left or
        // right.
        sideways |= s->direction.x != 0;
        teleports |= s->teleportDestination != nullptr;
        spirals |= s->item && s->item->currentType == ItemsTypes::SPIRAL;
      }
      // Presets are counted from the record, not from the built field, so the expected number does
      // not depend on the fill under test. Cells without a preset have a null item.
      size_t presetMarmalades = 0;
      for (const auto& cell : data.levelSquares)
        presetMarmalades += cell.item && cell.item->ItemType == ItemsTypes::MARMALADE;
      // With one preset marmalade the field must hold three when the level enables marmalades, and
      // one when it does not.
      EXPECT_EQ(f->GetItemsByType(ItemsTypes::MARMALADE).size(), presetMarmalades + (record->enableMarmalade ? 2 : 0))
          << path << ": the level's marmalades are its presets and the two it starts with";
    }
    auto want = features.find(level);
    if (want == features.end()) continue;
    EXPECT_EQ(record->fields.size(), want->second.fields) << path;
    EXPECT_EQ(holes, want->second.holes) << path;
    EXPECT_EQ(walls, want->second.walls) << path;
    EXPECT_EQ(sideways, want->second.sideways) << path;
    EXPECT_EQ(teleports, want->second.teleports) << path;
    EXPECT_EQ(spirals, want->second.spirals) << path;
  }
  // Here level is the number of the first file not found. With levels 1 to 21 present it is 22,
  // which is greater than 21, the largest key of the table.
  EXPECT_GT(level, features.rbegin()->first) << "every level of the table is shipped";
}

}  // namespace
