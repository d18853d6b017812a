// The debug settings record (defaults, bad fields reported field by field, the shipped
// file) and the debug log keeper's opt-in recorder.
#include "platform/DebugLogKeeper.h"
#include "platform/DebugSettings.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Writes small JSON files into a throwaway content folder, loads them as debug settings and checks
// both the resulting record and the errors collected. SetUp and TearDown clear the loader's cache
// as they move the content root, because a plain Load may answer from memory. Two tests work
// without the fixture: one reads the real content folder, the other drives the log recorder, whose
// static state outlives the test.
struct DebugSettingsFixture : ::testing::Test {
  // The process id keeps test programs running side by side out of the same folder. Tests within
  // one process share the path, one after another.
  fs::path dir = fs::temp_directory_path() / ("gd_debug_settings_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::create_directories(dir / "Scriptable");
    Resources::SetRoot(dir);
    // The path is the same for the next test in this process, so a record left in the cache would
    // answer in place of the new file.
    DebugSettings::ClearCache();
  }
  void TearDown() override {
    Resources::SetRoot(GD_CONTENT_DIR);
    DebugSettings::ClearCache();
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // following Load reads it.
  void Write(const std::string& text) { std::ofstream(dir / "Scriptable" / "DebugSettings.json") << text; }
};

TEST_F(DebugSettingsFixture, MissingFileGivesTheDefaults) {
  DebugSettings d = DebugSettings::Load();
  EXPECT_EQ(d.ToJson(), DebugSettings{}.ToJson());
  EXPECT_FALSE(d.enableHotkeys);
  EXPECT_EQ(d.BackKey(), KeyCode::Escape);
  EXPECT_EQ(d.WinKey(), KeyCode::W);

  ContentErrors errs;
  errs.SetQuiet(true);
  // Load hands out a usable record without the file; Validate is the stricter check and counts its
  // absence as one error.
  EXPECT_FALSE(DebugSettings::Validate(errs));
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs.all()[0].file, "Scriptable/DebugSettings.json");
}

TEST_F(DebugSettingsFixture, BadFieldsAreReportedAndKeepTheirDefaults) {
  Write(R"({"FallingLog": true, "enableHotkeys": true, "Win": "F5", "DestroyLog": "yes", "Lose": "NoSuchKey",
            "Regen": 7, "TimeScale": 0, "TimeScaleItems": 0.25, "TestLanguage": "", "enableHotKeys": true})");
  ContentErrors errs;
  errs.SetQuiet(true);
  DebugSettings d = DebugSettings::Load(errs);
  std::map<std::string, std::string> byField;
  for (const auto& e : errs.all()) {
    EXPECT_EQ(e.file, "Scriptable/DebugSettings.json");
    byField[e.field] = e.reason;
  }
  // The map is keyed by field, so six entries plus the six names below mean that none of the four
  // good fields was reported.
  EXPECT_EQ(byField.size(), 6u);
  for (const char* f : {"DestroyLog", "Lose", "Regen", "TimeScale", "TestLanguage", "enableHotKeys"})
    EXPECT_TRUE(byField.contains(f)) << f;
  EXPECT_EQ(byField["enableHotKeys"], "unknown field");
  EXPECT_TRUE(d.FallingLog && d.enableHotkeys);
  EXPECT_EQ(d.WinKey(), KeyCode::F5);
  EXPECT_FALSE(d.DestroyLog);
  EXPECT_EQ(d.Lose, "L");
  EXPECT_EQ(d.Regen, "G");
  EXPECT_EQ(d.TimeScale, 1);
  EXPECT_EQ(d.TimeScaleItems, 0.25f);
  EXPECT_EQ(d.TestLanguage, "English");

  // A malformed file is one error and the defaults.
  Write("{ \"AI\": tru");
  ContentErrors bad;
  bad.SetQuiet(true);
  // A load with a collector sees the rewritten text although the cache was not cleared in between.
  EXPECT_FALSE(DebugSettings::Load(bad).AI);
  EXPECT_EQ(bad.size(), 1u);
}

TEST_F(DebugSettingsFixture, LoadIsCachedPerContentFolder) {
  Write(R"({"AI": true})");
  EXPECT_TRUE(DebugSettings::Load().AI);
  Write(R"({"AI": false})");
  EXPECT_TRUE(DebugSettings::Load().AI);
  DebugSettings::ClearCache();
  EXPECT_FALSE(DebugSettings::Load().AI);
}

TEST(DebugSettingsContent, TheShippedRecordIsClean) {
  Resources::SetRoot(GD_CONTENT_DIR);
  ContentErrors errs;
  EXPECT_TRUE(DebugSettings::Validate(errs));
  DebugSettings d = DebugSettings::Load(errs);
  for (KeyCode k : {d.WinKey(), d.LoseKey(), d.RestartKey(), d.SubSwitchKey(), d.BackKey(), d.RegenKey()})
    EXPECT_NE(k, KeyCode::None);
}

TEST(DebugLogKeeperTest, RecordsOnlyWhenAsked) {
  DebugLogKeeper::Log(DebugLogKind::Destroying, "Add to pipeline a");
  {
    DebugLogKeeper::Recorder rec;
    EXPECT_TRUE(rec.entries().empty());
    DebugLogKeeper::Log(DebugLogKind::Destroying, "Add to pipeline b");
    DebugLogKeeper::Log(DebugLogKind::Falling, "fall c");
    EXPECT_EQ(rec.texts(DebugLogKind::Destroying), (std::vector<std::string>{"Add to pipeline b"}));
    EXPECT_EQ(rec.entries().size(), 2u);
  }
  EXPECT_FALSE(DebugLogKeeper::recording());
  DebugLogKeeper::Log(DebugLogKind::Falling, "after");
  // What was recorded stays readable after the Recorder is gone. The count is still 2, so "after"
  // was not added.
  EXPECT_EQ(DebugLogKeeper::Recorded().size(), 2u);
}

}  // namespace
