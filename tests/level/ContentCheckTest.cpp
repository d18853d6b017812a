// The content checker: the shipped content passes, and problems come out one per line.
#include "LevelTestSupport.h"

#include "level/ContentCheck.h"
#include "level/LoadingManager.h"
#include "level/ScriptableLevelManager.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace Quillet::Scripts;
using nlohmann::json;

// Checks the content checker by what it prints and the count it returns, first on the shipped
// content, then on temporary folders holding seeded faults. The output goes into a string stream,
// is split here into lines and compared with whole expected messages, so a change of wording fails
// a test. The resource root is shared state, so both shipped-content tests set it before they load
// anything. The registered probe check is shared too, and a flag keeps it silent outside the one
// run that wants it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A check another part registers; it finds something only while a test asks it to.
bool gProbeCheckFires = false;
// Nothing here unregisters this check once a test has registered it, so with the flag down it has
// to add no error, or later counts in the same process would be one too high.
void ProbeCheck(platform::ContentErrors& errs) {
  if (gProbeCheckFires) errs.Add("Scriptable/Probe.json", "speed", "must be positive");
}

TEST(ContentCheck, TheShippedContentPasses) {
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  std::ostringstream out;
  int problems = Level::CheckContent(out);
  auto lines = Lines(out.str());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(problems, 0) << out.str();
  EXPECT_TRUE(lines.back().starts_with("content ok (")) << out.str();
  // The highest level number also bounds the loop of the next test, which would pass without
  // loading a level if it were 0.
  EXPECT_GE(Level::LoadingManager::GetLastLevelNum(), 5);
}

TEST(ContentCheck, TheShippedLevelsLoadAsTheGameLoadsThem) {
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  // Numbers run from 1 without gaps, so each one up to the last must load.
  for (int n = 1; n <= Level::LoadingManager::GetLastLevelNum(); ++n) {
    platform::ContentErrors errs;
    auto level = System::ScriptableLevelManager::LoadLevel(n, &errs);
    // Stops the test on a refused level, since the lines below dereference it.
    ASSERT_NE(level, nullptr) << "level " << n;
    EXPECT_EQ(level->levelNum, n);
    EXPECT_FALSE(level->fields.empty());
    EXPECT_FALSE(level->target.Description.empty()) << "level " << n << " takes its texts from the catalogue";
  }
}

TEST(ContentCheck, ReportsEachProblemOnItsOwnLineAndCountsThem) {
  level_test::TempContent content;
  level_test::WriteProbeCatalogue(content);  // kinds that are not the game's
  json level = level_test::ProbeLevel();
  // Index 4 is the centre of the 3 x 3 field. The misspelt kind is near enough to a real one to
  // draw a suggestion.
  level["fields"][0]["levelSquares"][4] = "Sugar";
  content.Write("Levels/Level_1", level);
  content.Write("Levels/Level_3", level_test::ProbeLevel());  // level 2 is missing
  // Two faults in one template, both expected below: the checker must go on after the first.
  content.Write("Items/Broken", json::parse(R"({"name": 3, "components": [{"type": "NoSuchComponent"}]})"));
  Level::RegisterContentCheck("ProbeCheck", &ProbeCheck);
  gProbeCheckFires = true;
  std::ostringstream out;
  int problems = Level::CheckContent(out);
  // Lowered before the first assertion, because a failing ASSERT leaves the test at once and would
  // leave the flag raised for the tests after it.
  gProbeCheckFires = false;

  auto lines = Lines(out.str());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), std::to_string(problems) + " problems");
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("Levels/TargetEditorScriptable.json: targets[0].name: 'ProbeTarget' is not a target kind "
                  "(CollectItems, CollectMonster, GoldSquare, Ingredients, JellyBlock, SolidBlock, SpiralBlock, "
                  "Stars, SugarSquare, ThrivingBlock, WireBlock)"))
      << out.str();
  EXPECT_TRUE(has("Levels/TargetEditorScriptable.json: targets: no entry for the target kind 'Stars'"));
  EXPECT_TRUE(has("Levels/Level_1.json: fields[0].levelSquares[4]: unknown square kind 'Sugar'; did you mean 'SugarSquare'?"));
  EXPECT_TRUE(has("level 2: no record (neither Levels/Level_2 nor position 2 of Levels/LevelScriptable), but level 3 has one"));
  EXPECT_TRUE(has("Items/Broken.json: template.name: expected a string"));
  EXPECT_TRUE(has("Items/Broken.json: template.components[0].type: unknown component 'NoSuchComponent'"));
  // The three arguments the hook passed to Add come out joined as file, field and reason.
  EXPECT_TRUE(has("Scriptable/Probe.json: speed: must be positive"));
  // Two foreign kinds, eleven missing ones, the level, the gap, the template twice, the hook.
  EXPECT_EQ(problems, 2 + 11 + 1 + 1 + 2 + 1) << out.str();
}

TEST(ContentCheck, AnEmptyContentFolderHasNoLevels) {
  level_test::TempContent content;
  std::ostringstream out;
  // The returned count is 2 although three lines are printed: the closing total is not a problem
  // itself.
  EXPECT_EQ(Level::CheckContent(out), 2) << out.str();
  EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{
                                  "Levels/TargetEditorScriptable.json: file not found",
                                  "Levels: no level records (neither Levels/Level_<N>.json nor Levels/LevelScriptable.json)",
                                  "2 problems"}));
}

}  // namespace
