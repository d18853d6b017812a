// The JSON form of level records: every fault is reported with its file, field and
// reason and refuses the level; what the writer writes reads back the same.
#include "LevelTestSupport.h"

#include "level/LevelFormat.h"
#include "level/ScriptableLevelManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace Quillet::Scripts;
using Level::LevelData;
using System::ScriptableLevelManager;
using nlohmann::json;
using level_test::ProbeLevel;

// Tests the level reader and writer from both sides. A table of records, each spoiled in one way,
// must be refused with the right file, field and reason, while valid records must survive writing
// and reading unchanged or come out the same from two notations. The table's rows start from the
// same valid probe record, so an error can be put down to the one change made. The last test
// leaves JSON aside and gives small hand-drawn fields to the search for a tutorial's move.
struct BadRecord {
  const char* what;
  std::function<void(json&)> spoil;  // null: the file is not JSON at all
  const char* field;
  const char* reason;  // a part of the reason
};

// Level 3's record, 3 x 3 cells (index 4 is the centre, column 1 of row 1).
const BadRecord kBadRecords[] = {
    {"malformed JSON", nullptr, "", "malformed JSON"},
    {"wrong type", [](json& j) { j["limit"] = "25"; }, "limit", "expected an integer, got string"},
    {"fraction", [](json& j) { j["colorLimit"] = 4.5; }, "colorLimit", "expected an integer, got a fraction 4.5"},
    {"out of range", [](json& j) { j["colorLimit"] = 9; }, "colorLimit", "must be between 2 and 6, got 9"},
    {"unknown square kind", [](json& j) { j["fields"][0]["levelSquares"][4] = {{"block", "Sugar"}}; },
     "fields[0].levelSquares[4].block", "unknown square kind 'Sugar'"},
    {"unknown kind in shorthand", [](json& j) { j["fields"][0]["levelSquares"][2] = "Jely"; },
     "fields[0].levelSquares[2]", "unknown square kind 'Jely'; did you mean 'JellyBlock'?"},
    {"unknown limit kind", [](json& j) { j["limitType"] = "SECONDS"; }, "limitType", "unknown limit kind 'SECONDS' (one of MOVES, TIME)"},
    {"unknown item kind", [](json& j) { j["fields"][0]["levelSquares"][0] = {{"item", {{"ItemType", "BOMB"}}}}; },
     "fields[0].levelSquares[0].item.ItemType", "unknown item kind 'BOMB'"},
    {"too few cells", [](json& j) { j["fields"][0]["levelSquares"].erase(0); },
     "fields[0].levelSquares", "8 cells for 3 rows x 3 columns (9 expected)"},
    {"position disagrees with index", [](json& j) { j["fields"][0]["levelSquares"][4] = {{"position", {2, 1}}}; },
     "fields[0].levelSquares[4].position", "position [2, 1] disagrees with index 4 ([1, 1] expected)"},
    {"teleport outside the grid",
     [](json& j) { j["fields"][0]["levelSquares"][0] = {{"teleportCoordinatesLinked", {3, 0}}}; },
     "fields[0].levelSquares[0].teleportCoordinatesLinked", "teleport exit [3, 0] is outside the grid (3 columns, 3 rows)"},
    {"teleport into a hole",
     [](json& j) {
       // The exit at column 2, row 2 is inside the grid, at index 2 + 2 * 3 = 8. The next line
       // turns that very cell into a hole, so the complaint is about the kind of cell and not
       // about the range.
       j["fields"][0]["levelSquares"][0] = {{"teleportCoordinatesLinked", {2, 2}}};
       j["fields"][0]["levelSquares"][8] = "NONE";
     },
     "fields[0].levelSquares[0].teleportCoordinatesLinked", "teleport exit [2, 2] is a cell that is no cell"},
    {"diagonal fall direction", [](json& j) { j["fields"][0]["levelSquares"][1] = {{"direction", {1, -1}}}; },
     "fields[0].levelSquares[1].direction", "a fall direction is [0, -1] (down)"},
    {"unknown target", [](json& j) { j["target"] = {{"name", "Nope"}}; }, "target.name",
     "unknown target 'Nope' (not in Levels/TargetEditorScriptable)"},
    {"no target", [](json& j) { j.erase("target"); }, "target", "missing: every level has a target"},
    {"misspelt field", [](json& j) { j["colourLimit"] = 4; }, "colourLimit", "unknown field; did you mean 'colorLimit'?"},
    {"stars out of order", [](json& j) { j["star2"] = 50; }, "star2", "star2 (50) is below star1 (100)"},
    {"no fields", [](json& j) { j["fields"] = json::array(); }, "fields", "a level has at least one field"},
    {"nothing asked", [](json& j) { j["subTargetsContainers"][0]["count"] = 0; }, "subTargetsContainers",
     "no sub-target asks for anything"},
    {"negative count", [](json& j) { j["subTargetsContainers"][0]["count"] = -2; }, "subTargetsContainers[0].count",
     "must be at least 0, got -2"},
    {"missing template", [](json& j) { j["subTargetsContainers"][0]["targetTemplate"] = "Items/Candy"; },
     "subTargetsContainers[0].targetTemplate", "no template at 'Items/Candy'"},
    {"template of another target", [](json& j) { j["subTargetsContainers"][0]["targetTemplate"] = "Blocks/SugarSquare"; },
     "subTargetsContainers[0].targetTemplate", "'Blocks/SugarSquare' is not one of the templates of target 'ProbeTarget'"},
    {"block without layers", [](json& j) { j["fields"][0]["levelSquares"][3] = "SugarSquare"; },
     "fields[0].levelSquares[3]", "SugarSquare needs blockLayer 1 or more (0 lays nothing)"},
    {"more layers than the template",
     [](json& j) { j["fields"][0]["levelSquares"][3] = {{"block", "SugarSquare"}, {"blockLayer", 2}}; },
     "fields[0].levelSquares[3].blockLayer", "blockLayer 2, but Blocks/SugarSquare has 1 layer"},
    {"block without template", [](json& j) { j["fields"][0]["levelSquares"][3] = {{"block", "WireBlock"}, {"blockLayer", 1}}; },
     "fields[0].levelSquares[3].block", "no template Blocks/WireBlock for square kind WireBlock"},
    {"obstacle on a hole", [](json& j) { j["fields"][0]["levelSquares"][5] = {{"block", "NONE"}, {"obstacle", "SugarSquare"}, {"obstacleLayer", 1}}; },
     "fields[0].levelSquares[5].obstacle", "an obstacle on a cell that is no cell"},
    {"grid and cells", [](json& j) { j["fields"][0]["grid"] = {"..."}; }, "fields[0].grid",
     "either as levelSquares or as grid"},
    {"override outside", [](json& j) { j["fields"][0]["cells"] = {{{"position", {0, 3}}, {"enterSquare", true}}}; },
     "fields[0].cells[0].position", "cell [0, 3] is outside the grid (3 columns, 3 rows)"},
    {"tutorial without a move", [](json& j) { j["tutorial"] = {{"text", 503}}; }, "tutorial",
     "no swap of a preset item with its neighbour lines up three preset items"},
    {"tutorial without a text", [](json& j) { j["tutorial"] = json::object(); }, "tutorial.text",
     "missing: the id of the tutorial's text"},
    {"tutorial text below 0", [](json& j) { j["tutorial"] = {{"text", -1}}; }, "tutorial.text", "must be at least 0, got -1"},
    {"misspelt tutorial field", [](json& j) { j["tutorial"] = {{"txt", 503}}; }, "tutorial.txt",
     "unknown field; did you mean 'text'?"},
};

class BadInput : public ::testing::TestWithParam<BadRecord> {};

// Runs once for each row of the table: writes the spoiled record as level 3, loads it, and
// requires both a null level and an error at the expected place.
TEST_P(BadInput, IsReportedAtItsFieldAndRefusesTheLevel) {
  const BadRecord& row = GetParam();
  level_test::TempContent content;
  level_test::WriteProbeCatalogue(content);
  // The rows about block layers need this template to exist, with its single layer. WireBlock gets
  // none, which is what the row about a block without a template relies on.
  content.Write("Blocks/SugarSquare", level_test::SpriteTemplate("SugarSquare", "SugarSquare", "block_sugar"));
  if (row.spoil) {
    // A fresh probe record for each row, so one row's change can't reach the next.
    json record = ProbeLevel();
    row.spoil(record);
    content.Write("Levels/Level_3", record);
  } else {
    // The text breaks off inside the fields array, so parsing fails before any field can be looked
    // at. That is why the row expects an empty field name.
    content.Write("Levels/Level_3", std::string(R"({"limit": 25, "fields": [)"));
  }

  platform::ContentErrors errs;
  errs.SetQuiet(true);
  EXPECT_EQ(ScriptableLevelManager::LoadLevel(3, &errs), nullptr);
  // A refusal without a reported reason is a failure too.
  ASSERT_FALSE(errs.empty());
  bool found = false;
  // One change may give rise to more than one error, so a single match among them is enough. File
  // and field must match exactly, the reason only in part.
  for (const auto& e : errs.all())
    if (e.file == "Levels/Level_3.json" && e.field == row.field && e.reason.find(row.reason) != std::string::npos)
      found = true;
  // Gathers the errors that did come, so a failing row shows them beside the expected one.
  std::string all;
  for (const auto& e : errs.all()) all += "\n  " + e.ToString();
  EXPECT_TRUE(found) << "expected Levels/Level_3.json: " << row.field << ": ..." << row.reason << "...; got" << all;
}

// Names each test after its row, so the descriptions must stay distinct even after the replacement
// below.
INSTANTIATE_TEST_SUITE_P(Level, BadInput, ::testing::ValuesIn(kBadRecords), [](const auto& p) {
  std::string n = p.param.what;
  // GoogleTest does not accept spaces or punctuation in a parameter's name, so "malformed JSON"
  // becomes "malformed_JSON". The cast matters because isalnum is undefined for negative char
  // values.
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

TEST(LevelFormat, ARecordInTheListIsReportedAtItsPosition) {
  level_test::TempContent content;
  level_test::WriteProbeCatalogue(content);
  json bad = ProbeLevel();
  // One below the smallest limit allowed, which is 1.
  bad["limit"] = 0;
  // Levels count from 1 and list positions from 0, so the bad record is level 2 but is reported as
  // levels[1].
  content.Write("Levels/LevelScriptable", json{{"levels", {ProbeLevel(), bad}}});
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  EXPECT_NE(ScriptableLevelManager::LoadLevel(1, &errs), nullptr) << "a bad neighbour does not refuse level 1";
  EXPECT_EQ(ScriptableLevelManager::LoadLevel(2, &errs), nullptr);
  // Both loads share this error list. A single entry proves that loading level 1 said nothing
  // about its neighbour, and that the bad limit was reported once.
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs.all()[0].ToString(), "Levels/LevelScriptable.json: levels[1].limit: must be between 1 and 9999, got 0");
}

TEST(LevelFormat, AGridWithALegendReadsAsTheSameCells) {
  level_test::TempContent content;
  level_test::WriteProbeCatalogue(content);
  content.Write("Blocks/SugarSquare", level_test::SpriteTemplate("SugarSquare", "SugarSquare", "block_sugar"));
  // Cells lie row by row, so with three columns index 4 is column 1 of row 1 and index 5 is column
  // 2 of row 1. The grid below addresses the same two cells by position.
  json cells = json::parse(R"({"maxRows": 2, "maxCols": 3, "levelSquares": [
      {"block": "EmptySquare", "direction": [0, -1], "enterSquare": true},
      {"block": "EmptySquare", "direction": [0, -1], "enterSquare": true},
      {"block": "NONE", "direction": [0, -1]},
      {"block": "SugarSquare", "blockLayer": 1, "direction": [0, -1]},
      {"block": "EmptySquare", "direction": [0, -1], "item": {"Color": 2, "ItemType": "PACKAGE"}},
      {"block": "EmptySquare", "direction": [0, -1], "teleportCoordinatesLinked": [0, 0]}]})");
  // The same field drawn as text: its size comes from two strings of three characters, and each
  // character is looked up in the legend on top of the cell defaults. The trailing blank in the
  // first string counts, being the legend's key for a hole. What a character can't express, here
  // the preset and the teleport, is added by position under cells.
  json grid = json::parse(R"({
      "cellDefaults": {"block": "EmptySquare", "direction": "down"},
      "legend": {"^": {"enterSquare": true}, ".": {}, "s": {"block": "SugarSquare", "blockLayer": 1}, " ": "NONE"},
      "grid": ["^^ ", "s.."],
      "cells": [{"position": [1, 1], "item": {"Color": 2, "ItemType": "PACKAGE"}},
                {"position": [2, 1], "teleportCoordinatesLinked": [0, 0]}]})");
  platform::ContentErrors errs;
  // Puts the field into a probe record, reads it and returns the full written form as text. A
  // refused record gives a word instead, so results can be compared as plain strings.
  auto read = [&](const json& field) {
    json record = ProbeLevel();
    record["fields"][0] = field;
    auto d = Level::Format::ReadLevel(record, {"test.json", "", 1, nullptr}, errs);
    return d ? Level::Format::WriteLevel(*d, {.full = true}).dump() : std::string("refused");
  };
  // Without a catalogue, target names are checked against the known kinds.
  EXPECT_EQ(read(cells), "refused");
  ASSERT_FALSE(errs.empty());
  EXPECT_EQ(errs.all()[0].field, "target.name");
  EXPECT_NE(errs.all()[0].reason.find("unknown target 'ProbeTarget'"), std::string::npos);

  auto catalogue = Level::TargetEditorScriptable::Load();
  ASSERT_NE(catalogue, nullptr);
  // A separate list, because the one above already holds the errors of the deliberate refusal and
  // this one must stay empty.
  platform::ContentErrors none;
  // As above, but with the catalogue passed in, so the probe target is known.
  auto readWith = [&](const json& field) {
    json record = ProbeLevel();
    record["fields"][0] = field;
    auto d = Level::Format::ReadLevel(record, {"test.json", "", 1, catalogue.get()}, none);
    return d ? Level::Format::WriteLevel(*d, {.full = true}).dump() : std::string("refused");
  };
  std::string a = readWith(cells), b = readWith(grid);
  // Needed beside the comparison, since two refusals would also be equal.
  EXPECT_NE(a, "refused");
  EXPECT_EQ(a, b);
  EXPECT_TRUE(none.empty());
}

// Everything a record carries, written and read back.
TEST(LevelFormat, WhatTheWriterWritesReadsBackTheSame) {
  level_test::TempContent content;
  level_test::WriteProbeCatalogue(content);
  content.Write("Blocks/SugarSquare", level_test::SpriteTemplate("SugarSquare", "SugarSquare", "block_sugar"));
  content.Write("Items/Marmalade", level_test::SpriteTemplate("Marmalade", "Item", "marmalade"));
  auto item = platform::Resources::LoadTemplate("Items/Item");
  auto marmalade = platform::Resources::LoadTemplate("Items/Marmalade");

  // Most values here are picked to be distinctive, so that a field the writer drops or the reader
  // mixes up shows in the comparison. They must also keep the reader's rules, such as rising stars
  // and a limit in range, or the record is refused.
  LevelData d;
  d.Name = "Level 12";
  d.levelNum = 12;
  d.target.name = "ProbeTarget";
  d.targetIndex = 1;
  d.limitType = LIMIT::TIME;
  d.ingrCountTarget = {3, 1};
  d.limit = 75;
  d.colorLimit = 6;
  d.star1 = 900;
  d.star2 = 1900;
  d.star3 = 2900;
  d.enableMarmalade = true;
  d.selectedTutorial = 2;
  // A tutorial's text brings a duty with it: the presets laid below must allow a move that lines
  // up three, or the reader refuses the record.
  d.tutorial.text = 504;
  d.currentSublevelIndex = 1;
  auto sub = std::make_shared<Level::SubTargetContainer>(item, 8, AssetRef::Sprite("item_green"));
  sub->preCount = 5;
  sub->color = 1;
  // The second container asks for nothing, which is allowed because the first asks for 8. It also
  // refers to a template where the first refers to a sprite, so both forms of the reference are
  // written.
  d.subTargetsContainers = {sub, std::make_shared<Level::SubTargetContainer>(item, 0, AssetRef::Of(marmalade))};
  // Two fields that differ in height (3 and 4 rows of 4 cells), regeneration and row, so a mix-up
  // between them would show.
  for (int f = 0; f < 2; ++f) {
    auto& field = d.AddNewField();
    field.subLevel = f + 1;
    field.maxRows = 3 + f;
    field.maxCols = 4;
    field.noRegenLevel = f == 1;
    field.row = f;
    field.bombTimer = 9;
    field.levelSquares.assign(size_t(field.maxRows * field.maxCols), {});
    for (size_t i = 0; i < field.levelSquares.size(); ++i) {
      auto& c = field.levelSquares[i];
      // Must agree with the index, since the reader rejects a position that doesn't: index 9 is
      // column 1, row 2.
      c.position = {int(i % 4), int(i / 4)};
      c.block = SquareTypes::EmptySquare;
      c.direction = {0, -1};
      c.enterSquare = c.position.y == 0;
    }
    // Index 5 is column 1, row 1. The single layer is the most the template written above offers.
    field.levelSquares[5].block = SquareTypes::SugarSquare;
    field.levelSquares[5].blockLayer = 1;
    field.levelSquares[6].obstacle = SquareTypes::SpiralBlock;
    // Sideways is a valid fall direction; only diagonals are turned down in the table of bad
    // records.
    field.levelSquares[7].direction = {1, 0};
    field.levelSquares[3].block = SquareTypes::NONE;
    // Two ends of one teleport: index 4 is (0, 1) and leads to (0, 2), which is index 8, and index
    // 8 links back to (0, 1).
    field.levelSquares[4].isEnterTeleport = true;
    field.levelSquares[4].teleportCoordinatesLinked = {0, 2};
    field.levelSquares[8].teleportCoordinatesLinkedBack = {0, 1};
    field.levelSquares[9].guiRect = {1.5f, 2, 30, 30};
    auto preset = std::make_shared<Level::ItemForEditor>();
    preset->Color = 3;
    preset->ItemType = ItemsTypes::MARMALADE;
    preset->Texture = "item_yellow";
    preset->Item = marmalade;
    preset->EnableMarmaladeTargets = true;
    preset->TargetMarmaladePositions = {{1, 0}, {3, 2}};
    // Index 10 is column 2, row 2, the right end of the line that the tutorial's move completes.
    field.levelSquares[10].item = preset;
    // Colour 3 at (0, 2) and on the sugar at (1, 1) too: moving the one on the sugar down
    // lines up three on row 2, the tutorial's move.
    for (size_t i : {size_t(8), size_t(5)}) {
      auto plain = std::make_shared<Level::ItemForEditor>();
      plain->Color = 3;
      plain->Texture = "item_3";
      field.levelSquares[i].item = plain;
    }
  }

  platform::ContentErrors errs;
  errs.SetQuiet(true);
  auto catalogue = Level::TargetEditorScriptable::Load();
  // Both forms must read back as the same level; only the amount written out differs.
  for (bool full : {false, true}) {
    // Goes through text and a new parse, as a file would, so nothing survives merely by being held
    // in memory.
    const json written = json::parse(Level::Format::WriteLevel(d, {.full = full}).dump());
    auto back = Level::Format::ReadLevel(written, {"Levels/Level_12.json", "", 12, catalogue.get()}, errs);
    ASSERT_TRUE(back) << (errs.empty() ? "" : errs.all()[0].ToString()) << "\n" << written.dump(1);
    // Both sides are written in the full form, so a value the compact form left out must have been
    // restored by the reader to count as equal.
    EXPECT_EQ(Level::Format::WriteLevel(*back, {.full = true}).dump(), Level::Format::WriteLevel(d, {.full = true}).dump())
        << (full ? "full form" : "compact form");
    // The reference must lead back to the template loaded at the start.
    EXPECT_EQ(back->subTargetsContainers[1]->extraObject.templ(), marmalade);
    // The preset above never sets this name, so it has to be filled in on the way through.
    EXPECT_EQ(back->fields[1].levelSquares[10].item->ItemInterface, "Item");
  }
  // The compact form leaves out what the defaults give.
  const auto compact = Level::Format::WriteLevel(d);
  // What the cells share is stated once for the field, and single cells then give only their
  // differences.
  EXPECT_EQ(compact["fields"][0]["cellDefaults"].dump(), R"({"block":"EmptySquare","direction":[0,-1]})");
  // Index 11, at column 3 of row 2, has nothing beyond the defaults and its position follows from
  // the index, so it shrinks to the bare name of its kind.
  EXPECT_EQ(compact["fields"][0]["levelSquares"][11].dump(), R"("EmptySquare")");
  EXPECT_EQ(compact["target"].dump(), R"({"name":"ProbeTarget"})");
}

// Rows of cells: '.' a cell, '#' a hole, a digit a plain preset of that colour, 'm' a
// multicolour preset (no colour).
Level::FieldData PresetField(const std::vector<std::string>& rows) {
  Level::FieldData f;
  f.maxRows = int(rows.size());
  // The first row sets the width, so the list must not be empty and no later row may be shorter.
  f.maxCols = int(rows[0].size());
  f.levelSquares.assign(size_t(f.maxRows * f.maxCols), {});
  for (int r = 0; r < f.maxRows; ++r)
    for (int c = 0; c < f.maxCols; ++c) {
      // Row by row, as in the level records: column 1 of row 1 in a field three wide is index 4.
      auto& cell = f.levelSquares[size_t(c + r * f.maxCols)];
      const char ch = rows[size_t(r)][size_t(c)];
      cell.block = ch == '#' ? SquareTypes::NONE : SquareTypes::EmptySquare;
      // Other characters leave the cell without a preset. That includes digits above 5, which
      // would pass silently as plain cells.
      if (ch == 'm' || (ch >= '0' && ch <= '5')) {
        cell.item = std::make_shared<Level::ItemForEditor>();
        // '2' - '0' gives colour 2; -1 stands for no colour.
        cell.item->Color = ch == 'm' ? -1 : ch - '0';
        cell.item->ItemType = ch == 'm' ? ItemsTypes::MULTICOLOR : ItemsTypes::NONE;
        cell.item->Texture = "item";
      }
    }
  return f;
}

// Draws small fields and compares the found swap with the expected one: from is the cell of the
// preset that moves, to is the neighbour where it lands.
TEST(LevelFormat, ATutorialsMoveIsTheFirstSwapThatLinesUpThreePresets) {
  struct Case {
    std::vector<std::string> rows;
    std::optional<platform::Vector2Int> from, to;  // none: no move
  };
  // Positions are column first, then row, with row 0 the first string. In "00.0" the preset at
  // column 3 changes places with the empty cell at column 2, which gives 0 at columns 0, 1 and 2.
  // In the second case the same happens down a single column, from row 3 to row 2.
  const Case cases[] = {
      {{"00.0"}, {{3, 0}}, {{2, 0}}},
      {{"0", "0", ".", "0"}, {{0, 3}}, {{0, 2}}},
      {{"0.0", ".0."}, {{1, 1}}, {{1, 0}}},             // into the middle from below
      {{"2.22", "...."}, {{0, 0}}, {{1, 0}}},           // the line forms where the preset lands
      {{"00#0"}, std::nullopt, std::nullopt},           // a hole is no cell to swap into
      {{"00.", "..."}, std::nullopt, std::nullopt},     // two are no line
      {{"01.0"}, std::nullopt, std::nullopt},           // another colour between
      {{"0m.0", "...."}, std::nullopt, std::nullopt},   // a multicolour preset lines up nothing
      {{"...", "..."}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows[0]);
    const auto move = Level::FindPresetMove(PresetField(c.rows));
    // Stops here if only one side has a move, so the dereferences below can't touch an empty
    // optional.
    ASSERT_EQ(move.has_value(), c.from.has_value());
    if (!move) continue;
    EXPECT_EQ(move->from, *c.from);
    EXPECT_EQ(move->to, *c.to);
  }
}

}  // namespace
