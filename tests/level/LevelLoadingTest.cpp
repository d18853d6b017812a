// Level records: finding a level's record, the play copy and its sub-targets, marking
// targeted items and blocks, and the record's small queries.
#include "LevelTestSupport.h"

#include "level/LevelContainer.h"
#include "level/LevelData.h"
#include "level/LoadingManager.h"
#include "level/ScriptableLevelManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "level/TargetComponent.h"
#include "level/TargetKinds.h"

#include <gtest/gtest.h>

namespace {

using namespace Quillet::Scripts;
using Level::LevelData;
using Level::LoadingManager;
using System::ScriptableLevelManager;
using TargetScripts::TargetSystem::SubTargetContainer;
using TargetScripts::TargetSystem::TargetComponent;
using level_test::ProbeLevel;
using level_test::ProbeTarget;
using nlohmann::json;

// Takes level records from JSON in a temporary folder through loading, the play copy and target
// marking, and checks what each stage keeps. Loading tests write the probe catalogue first, then a
// record, then call the loader; marking tests build a bare level and hand it scene objects, and
// the editing test chooses targets by index. The resource root, the table of target kinds, the
// probe's journal and LevelData::THIS are static and outlive a single test, so fixtures have to
// set or clear them around each one.
class LevelLoading : public ::testing::Test {
 protected:
  // The content member is constructed before SetUp runs, so the catalogue lands in the temporary
  // folder. The call also registers the ProbeTarget kind, without which no level here could create
  // its target. The journal is static and would otherwise carry counts over from an earlier test.
  void SetUp() override {
    level_test::WriteProbeCatalogue(content);
    ProbeTarget::journal().Clear();
  }
  // LoadForPlay leaves its stored record in this static pointer. The short-list test expects it to
  // be null after a failed load, which holds only when the test before it has cleared it.
  void TearDown() override { LevelData::THIS.reset(); }

  // Writes the list with `records` at positions 0.. (level 1..).
  void WriteList(const std::vector<json>& records) const { content.Write("Levels/LevelScriptable", json{{"levels", records}}); }

  // Redirects the resource root from construction to destruction. GoogleTest builds a new fixture
  // for each test, so no test sees another's files.
  level_test::TempContent content;
};

TEST_F(LevelLoading, ALevelsOwnAssetWinsOverItsListEntry) {
  // Seven entries give level 7 a list entry as well as its own asset. The limits 99 and 17 tell
  // which of the two was read.
  std::vector<json> list(7, ProbeLevel({5}, 99));
  WriteList(list);
  content.Write("Levels/Level_7", ProbeLevel({5}, 17));

  auto level7 = ScriptableLevelManager::LoadLevel(7);
  ASSERT_NE(level7, nullptr);
  EXPECT_EQ(level7->limit, 17);

  auto level6 = ScriptableLevelManager::LoadLevel(6);  // no asset: list position 5
  ASSERT_NE(level6, nullptr);
  EXPECT_EQ(level6->limit, 99);
}

TEST_F(LevelLoading, AShortListGivesNoRecordAndSaysWhereItLooked) {
  // Two entries serve levels 1 and 2. Level 3 would need index 2, which is past the end; the
  // message counts positions from 1 and so says position 3.
  WriteList({ProbeLevel(), ProbeLevel()});
  platform::LogCapture log;
  platform::ContentErrors errs;
  EXPECT_EQ(ScriptableLevelManager::LoadLevel(3, &errs), nullptr);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs.all()[0].ToString(), "level 3: no record (neither Levels/Level_3 nor position 3 of Levels/LevelScriptable)");
  EXPECT_TRUE(log.Contains("level 3: no record"));

  // A failed load must not publish anything either: the result is null and THIS stays as TearDown
  // left it.
  EXPECT_EQ(LoadingManager::LoadForPlay(42), nullptr);
  EXPECT_EQ(LevelData::THIS, nullptr);
}

TEST_F(LevelLoading, ACopyTakesTheNumberItWasLoadedFor) {
  // The stored name and number contradict the file name on purpose. Both must come from the number
  // asked for, so a record copied to another file still reports the right level.
  json stored = ProbeLevel();
  stored["Name"] = "Level 3";
  stored["levelNum"] = 3;
  content.Write("Levels/Level_7", stored);
  auto level = ScriptableLevelManager::LoadLevel(7);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->Name, "Level 7");
  EXPECT_EQ(level->levelNum, 7);
}

TEST_F(LevelLoading, PlayKeepsOnlySubTargetsThatAskForSomethingNumberedByTheirPosition) {
  // Positions 1 and 3 ask for something, so two sub-targets survive. Their color is the position
  // in the stored list, 1 and 3, not the new index 0 and 1; numbering after the filtering would
  // break the link to the colour.
  content.Write("Levels/Level_1", ProbeLevel({0, 4, 0, 2}));
  auto play = LoadingManager::LoadForPlay(1);
  ASSERT_NE(play, nullptr);
  ASSERT_EQ(play->subTargetsContainers.size(), 2u);
  EXPECT_EQ(play->subTargetsContainers[0]->color, 1);
  EXPECT_EQ(play->subTargetsContainers[0]->count, 4);
  EXPECT_EQ(play->subTargetsContainers[1]->color, 3);
  EXPECT_EQ(play->subTargetsContainers[1]->count, 2);

  // The stored record keeps all four, numbered too, and is published as THIS.
  ASSERT_NE(LevelData::THIS, nullptr);
  ASSERT_EQ(LevelData::THIS->subTargetsContainers.size(), 4u);
  // The unfiltered record gets the colours 0 to 3, including the two entries whose count is 0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(LevelData::THIS->subTargetsContainers[size_t(i)]->color, i);

  // Both targets were initialised, each over its own record's sub-target objects.
  EXPECT_EQ(ProbeTarget::journal().inits, 2);
  auto* target = play->GetTargetObject().get();
  ASSERT_NE(target, nullptr);
  // InitTarget adds up the counts of its sub-targets, 4 + 2 = 6. A second initialisation of the
  // same target would give 12.
  EXPECT_EQ(target->amount, 6);
  ASSERT_EQ(target->subTargetContainers.size(), 2u);
  // This compares pointers. The target and the play record hold the same sub-target object, so a
  // count changed through one is seen through the other.
  EXPECT_EQ(target->subTargetContainers[1], play->subTargetsContainers[1]);
  // The stored record has a target object of its own, so progress made in play does not reach it.
  EXPECT_NE(play->GetTargetObject(), LevelData::THIS->GetTargetObject());
}

TEST_F(LevelLoading, TheCatalogueEntryReplacesTheStoredTarget) {
  json stored = ProbeLevel();
  // The stored target has a wrong description and no templates. Only its name matters, as the key
  // into the catalogue, and the fields checked below must all come from there.
  stored["target"] = {{"name", "ProbeTarget"}, {"Description", "stale text"}};
  content.Write("Levels/Level_1", stored);
  auto play = LoadingManager::LoadForPlay(1);
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->target.Description, "from the catalogue");
  EXPECT_EQ(play->target.descriptionLocalizationRefrence, 7);
  ASSERT_EQ(play->target.templates.size(), 1u);
  EXPECT_EQ(play->target.templates[0]->path(), "Items/Item");
}

TEST_F(LevelLoading, ALevelWhoseKindHasNoClassCannotStart) {
  json stored = ProbeLevel();
  // The target is given as a bare string here instead of an object, and the logged name shows that
  // it is read as the target's name. Ghost has a catalogue entry but no registered class, so it is
  // the creation that fails, not the lookup.
  stored["target"] = "Ghost";
  content.Write("Levels/Level_1", stored);
  platform::LogCapture log;
  EXPECT_EQ(LoadingManager::LoadForPlay(1), nullptr);
  EXPECT_TRUE(log.Contains("Check the target name or create class Ghost"));
}

TEST_F(LevelLoading, ATargetWithoutSubTargetsIsNotInitialised) {
  LevelData d;
  d.target.name = "ProbeTarget";
  // The target object is set by hand so that the missing sub-targets are the sole reason to skip
  // initialisation. Without it, zero inits would prove nothing.
  d.targetObject = TargetScripts::TargetKinds::Create("ProbeTarget");
  platform::LogCapture log;
  d.InitTargetObjects();
  EXPECT_TRUE(log.Contains("set ProbeTarget more than 0"));
  EXPECT_EQ(ProbeTarget::journal().inits, 0);
}

TEST_F(LevelLoading, TheLastLevelNumberCountsLevelAssetsOnly) {
  content.Write("Levels/Level_1", ProbeLevel());
  content.Write("Levels/Level_2", ProbeLevel());
  content.Write("Levels/Level_02", ProbeLevel());  // not a level asset name
  // The list holds three records, so counting it would give 3. The expected 2 comes from the
  // Level_1 and Level_2 files.
  WriteList({ProbeLevel(), ProbeLevel(), ProbeLevel()});
  EXPECT_EQ(LoadingManager::GetLastLevelNum(), 2);
}

TEST_F(LevelLoading, GetBlockReadsColumnXOfRowY) {
  // This replaces the whole field, including its maxRows and maxCols. The size 7 by 4 checked
  // below therefore comes from the grid, seven strings of four characters, and the single x sits
  // in row 5, column 2.
  json stored = ProbeLevel();
  stored["fields"][0] = json::parse(R"({
    "cellDefaults": {"block": "EmptySquare"},
    "legend": {".": {}, "x": {"block": "NONE"}},
    "grid": ["....", "....", "....", "....", "....", "..x.", "...."]})");
  content.Write("Levels/Level_1", stored);
  auto level = ScriptableLevelManager::LoadLevel(1);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->maxRows(), 7);
  EXPECT_EQ(level->maxCols(), 4);
  // The vector form takes the column first: x = 2, y = 5.
  auto* cell = level->GetBlock(platform::Vector2Int{2, 5});
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->block, SquareTypes::NONE);
  EXPECT_EQ(cell->position, (platform::Vector2Int{2, 5}));
  // The form with two ints takes the row first, the reverse of the vector form. (5, 2) is the same
  // cell, while (2, 5) means column 5 of four and gives null instead of reading a neighbouring
  // row.
  EXPECT_EQ(level->GetBlock(5, 2), cell);
  EXPECT_EQ(level->GetBlock(2, 5), nullptr) << "column 5 is outside a 4-column field";
}

TEST_F(LevelLoading, CopiesRenewIdentitiesAndShareItemPresets) {
  json stored = ProbeLevel();
  // Index 4 is the centre of the 3 x 3 field. It becomes an object with an item preset so that the
  // copy has something to share.
  stored["fields"][0]["levelSquares"][4] = {{"item", {{"Color", 2}, {"ItemType", "PACKAGE"}}}};
  content.Write("Levels/Level_1", stored);
  auto a = ScriptableLevelManager::LoadLevel(1);
  ASSERT_NE(a, nullptr);
  auto b = a->DeepCopy(1);
  EXPECT_NE(a->GetHashCode(), b->GetHashCode());
  EXPECT_NE(a->fields[0].GetHashCode(), b->fields[0].GetHashCode());
  ASSERT_NE(b->fields[0].levelSquares[4].item, nullptr);
  // The pointers are equal: the copy shares the preset, so editing it through one level changes
  // the other as well.
  EXPECT_EQ(b->fields[0].levelSquares[4].item, a->fields[0].levelSquares[4].item);
  EXPECT_EQ(b->fields[0].levelSquares[4].item->ItemType, ItemsTypes::PACKAGE);
  EXPECT_TRUE(b->fields[0].levelSquares[4].item->IsSet());
  // Sub-targets are the opposite of presets. They hold counts that change, so each copy needs its
  // own objects.
  EXPECT_NE(b->subTargetsContainers[0], a->subTargetsContainers[0]);
}

// ---- Marking targeted items and blocks -------------------------------------------------

class TargetMarking : public ::testing::Test {
 protected:
  // Writes the template and loads it back through Resources, so tests get it the way the game
  // does. Write clears the resource cache, which lets a path be rewritten within a test. The
  // sprite name is filler.
  platform::TemplatePtr Template(const std::string& path, const std::string& name, const std::string& tag) {
    content.Write(path, level_test::SpriteTemplate(name, tag, "s"));
    return platform::Resources::LoadTemplate(path);
  }
  // The level and the caller share the returned object, so a test can watch its counts change or
  // alter them after the level has it. The template may be null when only counts matter.
  std::shared_ptr<SubTargetContainer> Sub(platform::TemplatePtr t, int count) {
    auto s = std::make_shared<SubTargetContainer>(std::move(t), count, AssetRef());
    level.subTargetsContainers.push_back(s);
    return s;
  }
  // Members are destroyed in reverse order, so the level and the engine are gone before the folder
  // is removed and the root is reset.
  level_test::TempContent content;
  platform::Engine engine;
  LevelData level;
};

TEST_F(TargetMarking, EachBlockLayerOfTheTargetKindCountsOnce) {
  level.target.name = "SugarSquare";
  // Starts at 1 rather than 0, so the final 4 = 1 + 3 layers shows that marking adds to the stored
  // count and does not replace it.
  auto sugar = Sub(Template("Blocks/SugarSquare", "SugarSquare", "SugarSquare"), 1);
  for (int i = 0; i < 3; ++i) {
    auto* layer = engine.scene().CreateObject("sugar layer");
    level.SetSquareTarget(*layer, SquareTypes::SugarSquare, nullptr);
    EXPECT_NE(layer->GetComponent<TargetComponent>(), nullptr);
  }
  EXPECT_EQ(sugar->count, 4);
  // preCount has to rise together with count, or the two would disagree before anything was
  // collected.
  EXPECT_EQ(sugar->preCount, 4);

  // A block of another kind gets no marker and leaves the count at 4.
  auto* wire = engine.scene().CreateObject("wire");
  level.SetSquareTarget(*wire, SquareTypes::WireBlock, nullptr);
  EXPECT_EQ(wire->GetComponent<TargetComponent>(), nullptr);
  EXPECT_EQ(sugar->count, 4);
}

TEST_F(TargetMarking, AGoldTargetTakesTheGoldShapesAndComplainsWithoutASubTarget) {
  level.target.name = "GoldSquare";
  // A count of 0 does not stop a block from being marked, because blocks are counted as they
  // appear. Items differ: a sub-target with count 0 is passed over.
  auto big = Sub(Template("Blocks/GoldSquare2X2", "GoldSquare2X2", "GoldSquare2X2"), 0);
  auto* a = engine.scene().CreateObject("gold 2x2");
  level.SetSquareTarget(*a, SquareTypes::GoldSquare2X2, nullptr);
  EXPECT_EQ(big->count, 1);

  platform::LogCapture log;
  auto* b = engine.scene().CreateObject("gold 1x2");
  // The 1x2 shape belongs to the GoldSquare target too, but no sub-target has a template for it.
  // That is logged, the object stays unmarked, and the 2x2 count is not raised in its place.
  level.SetSquareTarget(*b, SquareTypes::GoldSquare1X2, nullptr);
  EXPECT_TRUE(log.Contains("Check Target Editor for GoldSquare1X2"));
  EXPECT_EQ(b->GetComponent<TargetComponent>(), nullptr);
  EXPECT_EQ(big->count, 1);
}

TEST_F(TargetMarking, AnItemCountsWhenItsTagIsAWantedSubTargetsTag) {
  auto item = Template("Items/Item", "Item", "Item");
  auto wanted = Sub(item, 0);
  auto* first = engine.scene().CreateObject("item");
  // CreateObject is given just a name, and items are matched by tag, so the tag has to be set by
  // hand.
  first->tag = "Item";
  level.SetItemTarget(*first);
  EXPECT_EQ(first->GetComponent<TargetComponent>(), nullptr) << "no sub-target asks for it";

  wanted->count = 3;
  Sub(item, 2);  // a second matching sub-target adds no second marker
  // The first call left no marker on this object, so the one found now comes from this call,
  // although two sub-targets match.
  level.SetItemTarget(*first);
  EXPECT_EQ(first->GetComponents<TargetComponent>().size(), 1u);

  auto* other = engine.scene().CreateObject("star");
  other->tag = "Star";
  level.SetItemTarget(*other);
  EXPECT_EQ(other->GetComponent<TargetComponent>(), nullptr);
}

TEST_F(TargetMarking, TheSaveStringListsEveryCount) {
  // With no sub-targets the string is empty, without a lone slash.
  EXPECT_EQ(level.GetSaveString(), "");
  Sub(nullptr, 3);
  Sub(nullptr, 0);
  Sub(nullptr, 5);
  // Each count is followed by a slash, the last one too. The 0 is written out, so a count's place
  // in the string still matches its sub-target's position.
  EXPECT_EQ(level.GetSaveString(), "3/0/5/");
}

// ---- Editing: choosing a target builds its sub-targets ----------------------------------

TEST(LevelEditing, ChoosingATargetBuildsOneSubTargetPerColourOrPerTemplate) {
  // This test has no fixture, so it registers the kind that WriteProbeCatalogue registers
  // elsewhere.
  Quillet::Scripts::TargetScripts::TargetKinds::Register<level_test::ProbeTarget>("ProbeTarget");
  level_test::TempContent content;
  content.Write("Items/Item", json::parse(R"({"name": "Item", "tag": "Item",
    "components": [{"type": "IColorableComponent", "sprites": ["item_red", "item_green", "item_blue"]}],
    "children": [{"components": [{"type": "SpriteRenderer", "sprite": "item_red"}]}]})"));
  content.Write("Items/Ingredient1", level_test::SpriteTemplate("Ingredient1", "Item", "ingredient_1"));
  content.Write("Items/Ingredient2", level_test::SpriteTemplate("Ingredient2", "Item", "ingredient_2"));
  content.Write("Blocks/SugarSquare", json::parse(R"({"name": "SugarSquare",
    "components": [{"type": "LayeredBlock", "layers": ["Blocks/Sugar1", "Blocks/Sugar2"]}]})"));
  content.Write("Blocks/Sugar1", level_test::SpriteTemplate("SugarSquare", "SugarSquare", "sugar_1"));
  content.Write("Blocks/Sugar2", level_test::SpriteTemplate("SugarSquare", "SugarSquare", "sugar_2"));
  content.Write("Levels/TargetEditorScriptable", json::parse(R"({"targets": [
    {"name": "ProbeTarget", "templates": ["Items/Item"]},
    {"name": "ProbeTarget2", "templates": ["Items/Ingredient1", "Items/Ingredient2"]},
    {"name": "ProbeTarget3", "templates": ["Blocks/SugarSquare"]}]})"));
  // The same class under two more names, so that each of the three catalogue entries can be
  // created.
  TargetScripts::TargetKinds::Register<ProbeTarget>("ProbeTarget2");
  TargetScripts::TargetKinds::Register<ProbeTarget>("ProbeTarget3");

  LevelData level(false, 4);
  // The names come in catalogue order, and the position in this list is the index SetTarget takes.
  EXPECT_EQ(level.GetTargetsNames(), (std::vector<std::string>{"ProbeTarget", "ProbeTarget2", "ProbeTarget3"}));
  // Captures the level by reference, so every call reads the sub-targets of the latest choice.
  auto icons = [&] {
    std::vector<std::string> out;
    for (auto& s : level.subTargetsContainers) out.push_back(s->extraObject.name());
    return out;
  };

  platform::LogCapture log;
  level.SetTarget(0);
  EXPECT_TRUE(log.Contains("create target Quillet.Scripts.TargetScripts.ProbeTarget"));
  // One template gives three sub-targets here, since its colourable component lists three sprites.
  EXPECT_EQ(icons(), (std::vector<std::string>{"item_red", "item_green", "item_blue"}));
  EXPECT_EQ(level.GetTargetSprites(), (std::vector<std::string>{"item_red", "item_green", "item_blue"}));

  level.SetTarget(1);
  // Neither template has a colourable component, so each gives one sub-target. The three from the
  // previous choice are gone, not added to.
  EXPECT_EQ(icons(), (std::vector<std::string>{"ingredient_1", "ingredient_2"}));
  EXPECT_EQ(level.GetSubTargetNames(), (std::vector<std::string>{"Ingredient1", "Ingredient2"}));

  // A layered block's layers are the templates; blocks are no items, so no icon.
  level.SetTarget(2);
  // The catalogue names one template, but its LayeredBlock lists two layers, and each layer
  // becomes a sub-target.
  ASSERT_EQ(level.subTargetsContainers.size(), 2u);
  EXPECT_EQ(level.subTargetsContainers[0]->targetTemplate->path(), "Blocks/Sugar1");
  EXPECT_TRUE(level.subTargetsContainers[0]->extraObject.empty());
  // The icons are empty, so these names come from the sprites of the layer templates themselves.
  EXPECT_EQ(level.GetTargetSprites(), (std::vector<std::string>{"sugar_1", "sugar_2"}));
  EXPECT_EQ(level.GetTargetIndex(), 2);

  // The level-start menu also shows icons that are templates; the panel only sprites.
  level.subTargetsContainers[1]->extraObject = AssetRef::Of(platform::Resources::LoadTemplate("Items/Ingredient1"));
  EXPECT_EQ(level.GetTargetSprites(), (std::vector<std::string>{"sugar_1", "sugar_2"}));
  // The template's own sprite comes after the sprites of the two layers; the check above shows the
  // panel leaving it out.
  EXPECT_EQ(level.GetTargetSpriteTemplate(), (std::vector<std::string>{"sugar_1", "sugar_2", "ingredient_1"}));

  // A preset of the coloured item shows its colour's sprite.
  Level::ItemForEditor preset;
  preset.colors = TemplateData::Colorable(platform::Resources::LoadTemplate("Items/Item"));
  // Colour 1 indexes the sprites red, green, blue from 0, which gives green.
  preset.SetColor(1, 4);
  EXPECT_EQ(preset.Texture, "item_green");
  // Colour 5 has no entry among three sprites. The number is stored all the same, and the texture
  // keeps its last valid value.
  preset.SetColor(5, 4);
  EXPECT_EQ(preset.Color, 5);
  EXPECT_EQ(preset.Texture, "item_green") << "no sprite for colour 5";

  // Index 9 is past the three targets. The message still names ProbeTarget3, the kind chosen
  // before, and the sub-target list ends up empty instead of keeping the old entries.
  level.SetTarget(9);
  EXPECT_TRUE(log.Contains("Check the target name or create class ProbeTarget3"));
  EXPECT_TRUE(level.subTargetsContainers.empty());
}

}  // namespace
