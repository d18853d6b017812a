// Sound table and mixer over the silent backend: limited plays, delayed plays, muting,
// random picks from a group and the table's settings.
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Template.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <set>

using namespace platform;

namespace {

// The clip "click" has no length on purpose: the limited-play test needs one whose end is unknown.
const char* kTable = R"({
  "clips": [ {"name": "strippedExplosion", "length": 0.3}, {"name": "drop1", "length": 0.2},
             {"name": "drop2", "length": 0.2}, {"name": "click"} ],
  "groups": { "drops": ["drop1", "drop2"] } })";

// Both pointers are borrowed. The one to the sound table is dead once its game object is
// destroyed, so a test that does this must go on through SoundBase::Instance.
struct AudioFixture : ::testing::Test {
  Engine engine;
  SoundBase* sounds = nullptr;
  SilentAudio* silent = nullptr;
  void SetUp() override {
    GameObject* go = engine.scene().CreateObject("SoundBase");
    auto* sb = go->AddComponent<SoundBase>();
    auto j = nlohmann::json::parse(kTable);
    ContentErrors errs;
    Settings s(j, "Sounds", "components[0]", &errs);
    sb->Configure(s);
    // A table with reported errors stops the test here, so later failures concern playing and not
    // the settings.
    ASSERT_TRUE(errs.empty());
    sounds = SoundBase::Instance.get();
    silent = Audio::Instance().silent();
    ASSERT_TRUE(sounds && silent);
  }
};

TEST_F(AudioFixture, LimitedPlayWaitsForTheClipToEnd) {
  sounds->PlayLimitSound("strippedExplosion");
  const double start = silent->plays().back().time;
  // Asked for every frame: started again only once the 0.3 s clip is over.
  std::vector<double> starts;
  // Asking on every frame for a second gives starts near 0, 0.3, 0.6 and 0.9 s. Even if each came
  // a frame late, the fourth would fall at 0.95 s, and a fifth could not come before 1.2 s.
  while (engine.time().time < start + 1.0) {
    engine.RunFrames(1);
    sounds->PlayLimitSound("strippedExplosion");
  }
  for (const auto& p : silent->plays()) starts.push_back(p.time - start);
  ASSERT_EQ(starts.size(), 4u);
  for (size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - 1], 0.3 - 1e-6);
    // A start can only happen on a frame, so it may lag the clip's end by up to 1/60 s.
    EXPECT_LT(starts[i] - starts[i - 1], 0.3 + 1 / 60.0 + 1e-6);
  }
  // A clip without a length is never "still playing"; one-shots are not limited.
  sounds->PlayLimitSound("click");
  sounds->PlayLimitSound("click");
  sounds->PlayOneShot("strippedExplosion");
  sounds->PlayOneShot("strippedExplosion");
  EXPECT_EQ(silent->CountPlays("click"), 2u);
  // Four limited starts and two one-shots make six.
  EXPECT_EQ(silent->CountPlays("strippedExplosion"), 6u);
}

TEST_F(AudioFixture, DelayedPlaysAndTheMixer) {
  sounds->PlayDelayed("drop1", 0.5f);
  engine.RunSeconds(0.45f);
  EXPECT_EQ(silent->totalPlays(), 0u);
  engine.RunSeconds(0.1f);
  ASSERT_EQ(silent->totalPlays(), 1u);
  EXPECT_NEAR(silent->plays()[0].time, 0.5, 1 / 60.0 + 1e-6);

  // Muted sound plays nothing; a lowered one plays quieter; music has its own volume.
  Audio& audio = Audio::Instance();
  audio.SetVolume(AudioGroup::Sound, 0);
  sounds->PlayOneShot("drop1");
  // A muted play is not recorded at all, rather than recorded with volume 0, so the count stays at
  // 1.
  EXPECT_EQ(silent->totalPlays(), 1u);
  EXPECT_TRUE(audio.IsMuted(AudioGroup::Sound));
  EXPECT_FALSE(audio.IsMuted(AudioGroup::Music));
  audio.SetVolume(AudioGroup::Sound, 0.5f);
  sounds->PlayOneShot("drop1", 0.5f);
  // The group's volume and the play's own are multiplied: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(silent->plays().back().volume, 0.25f);
  audio.SetVolume(AudioGroup::Sound, 7);
  // Volumes above 1 are clamped, so 7 is stored as 1.
  EXPECT_EQ(audio.Volume(AudioGroup::Sound), 1);

  // A delayed play dies with its sound table.
  sounds->PlayDelayed("drop2", 0.1f);
  // The table goes while the play is still pending, and 0.3 s is well past its 0.1 s delay.
  Destroy(&sounds->gameObject());
  engine.RunSeconds(0.3f);
  EXPECT_EQ(silent->CountPlays("drop2"), 0u);
  EXPECT_FALSE(SoundBase::Instance);
}

TEST_F(AudioFixture, RandomPicksComeFromTheGroup) {
  Random::InitState(7);
  // The first draw after seeding with 7 is noted and the seed set again. If the forty picks used
  // this generator, the next draw would differ.
  const uint32_t gameDraw = Random::Generator().NextU32();
  Random::InitState(7);
  for (int i = 0; i < 40; ++i) sounds->PlayRandom("drops");
  EXPECT_EQ(Random::Generator().NextU32(), gameDraw) << "the clip choice leaves the game's draws alone";
  std::set<std::string> picked;
  for (const auto& p : silent->plays()) picked.insert(p.clip);
  EXPECT_EQ(picked, (std::set<std::string>{"drop1", "drop2"}));
  // Unknown group and clip names are ignored without a play, which leaves the total at 40.
  sounds->PlayRandom("nothing");
  sounds->PlayOneShot("nothing");
  EXPECT_EQ(silent->totalPlays(), 40u);
}

TEST(SoundTable, BadSettingsAreReportedByField) {
  auto j = nlohmann::json::parse(R"({
    "clips": [ {"name": "a", "length": -1}, {"length": 2}, {"name": "a"} ],
    "groups": { "g": ["a", "missing"], "h": [] } })");
  ContentErrors errs;
  errs.SetQuiet(true);
  SoundBase table;
  Settings s(j, "Sounds", "components[0]", &errs);
  table.Configure(s);
  std::vector<std::string> fields;
  for (const auto& e : errs.all()) fields.push_back(e.field);
  // Each path starts with the prefix given to Settings. The faults are a negative length, a
  // missing name, a repeated name, an unknown clip in a group and an empty group.
  EXPECT_EQ(fields, (std::vector<std::string>{"components[0].clips[0].length", "components[0].clips[1].name",
                                              "components[0].clips[2].name", "components[0].groups.g[1]",
                                              "components[0].groups.h"}));
  ASSERT_TRUE(table.groups.contains("g"));
  // A bad entry costs only itself: "missing" is dropped from the group, while "a" stays although
  // its length was refused.
  EXPECT_EQ(table.groups["g"], (std::vector<std::string>{"a"}));
}

}  // namespace
