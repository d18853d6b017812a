/*
 * Drives an Animator, built from a JSON template, through simulated time and checks which state it
 * is in and which events it sent. The fixture instantiates the template anew for every test, so
 * parameters and clip changes made by one test don't reach the next. Tests set triggers or bools,
 * then step the engine, since transitions are taken and clip time advances while frames run; Play
 * and switching the object off and on change the state at once. Expected times follow from a frame
 * of 1/60 s and the clip lengths in the template. The last test needs no engine and only validates
 * a broken template.
 */
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Template.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Many expectations depend on these numbers and on the order of the transitions: when several
// match in one frame, the earlier one wins. A transition without "from" applies from any state.
// "destroy" has neither "loop" nor "next", so it plays once and falls back to the default state,
// while "tip" hands over to "package_idle".
const char* kItem = R"({
  "name": "Package",
  "components": [{
    "type": "Animator",
    "default": "idle",
    "clips": [
      {"name": "idle", "length": 1, "loop": true},
      {"name": "destroy", "length": 0.5, "events": [{"time": 0.4, "function": "OnDestroyAnimEnd"}]},
      {"name": "package_idle", "length": 0.6, "loop": true,
       "events": [{"time": 0.0, "function": "Pulse"}, {"time": 0.3, "function": "Pulse"}]},
      {"name": "tip", "length": 0.3, "next": "package_idle"}
    ],
    "transitions": [
      {"trigger": "destroy", "to": "destroy"},
      {"trigger": "tip", "from": "idle", "to": "tip"},
      {"bool": "package_idle", "value": true, "to": "package_idle"},
      {"bool": "package_idle", "value": false, "from": "package_idle", "to": "idle"}
    ]
  }]
})";

// Records event names in order of arrival, which shows that a component on the same object gets
// the events as well as callbacks registered through OnEvent.
struct Receiver : Component, IAnimationEventReceiver {
  std::vector<std::string> got;
  void OnAnimationEvent(const std::string& fn) override { got.push_back(fn); }
};

struct AnimatorTest : ::testing::Test {
  Engine engine;
  Template tmpl{"Items/Package", nlohmann::json::parse(kItem)};
  GameObject* go = nullptr;
  Animator* anim = nullptr;
  void SetUp() override {
    go = engine.scene().Instantiate(tmpl);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both
    // pointers unchecked.
    ASSERT_NE(go, nullptr);
    anim = go->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
  }
};

TEST_F(AnimatorTest, ClipLengthsAndStatesComeFromTheTemplate) {
  EXPECT_FLOAT_EQ(anim->GetClipLength("destroy"), 0.5f);
  EXPECT_FLOAT_EQ(anim->GetClipLength("package_idle"), 0.6f);
  // An unknown clip name gives a length of 0 rather than an error.
  EXPECT_FLOAT_EQ(anim->GetClipLength("missing"), 0);
  EXPECT_TRUE(anim->IsInState("idle"));
  EXPECT_EQ(anim->defaultState(), "idle");
  ContentErrors errs;
  EXPECT_TRUE(tmpl.Validate(errs));
}

TEST_F(AnimatorTest, TriggerPlaysTheClipSendsItsEventOnceAndReturnsToDefault) {
  auto* receiver = go->AddComponent<Receiver>();
  int heard = 0;
  anim->OnEvent("OnDestroyAnimEnd", [&] { ++heard; });

  anim->SetTrigger("destroy");
  engine.RunFrames(1);
  EXPECT_TRUE(anim->IsInState("destroy"));
  EXPECT_FALSE(anim->IsTriggerSet("destroy"));  // taken by the transition
  // The first frame already advanced the clip by 1/60 s, so it now stands near 0.367, short of the
  // event at 0.4. The next 0.1 s brings it to about 0.467, past the event but before the end at
  // 0.5, and another 0.1 s ends it.
  engine.RunSeconds(0.35f);
  EXPECT_EQ(heard, 0);
  engine.RunSeconds(0.1f);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(receiver->got, std::vector<std::string>{"OnDestroyAnimEnd"});
  EXPECT_TRUE(anim->IsInState("destroy"));
  engine.RunSeconds(0.1f);
  EXPECT_TRUE(anim->IsInState("idle"));
  engine.RunSeconds(1);
  EXPECT_EQ(heard, 1);
}

TEST_F(AnimatorTest, ClonesShareTheTemplatesGraphAndAChangeStaysWithItsAnimator) {
  GameObject* second = engine.scene().Instantiate(tmpl);
  auto* other = second->GetComponent<Animator>();
  EXPECT_TRUE(other->SharesGraphWith(*anim)) << "read once, not copied into each clone";
  EXPECT_EQ(&other->clips(), &anim->clips());

  // Adding a clip under an existing name replaces it. The Animator takes its own graph before the
  // change, so both the first clone and later ones keep 0.5.
  other->AddClip({"destroy", 2.5f, false, "", {}});
  EXPECT_FALSE(other->SharesGraphWith(*anim));
  EXPECT_FLOAT_EQ(other->GetClipLength("destroy"), 2.5f);
  EXPECT_FLOAT_EQ(anim->GetClipLength("destroy"), 0.5f) << "the template's clip is untouched";
  EXPECT_FLOAT_EQ(engine.scene().Instantiate(tmpl)->GetComponent<Animator>()->GetClipLength("destroy"), 0.5f);

  // Each clone still has its own state on the shared graph.
  anim->SetTrigger("destroy");
  engine.RunFrames(1);
  EXPECT_TRUE(anim->IsInState("destroy"));
  EXPECT_TRUE(engine.scene().Instantiate(tmpl)->GetComponent<Animator>()->IsInState("idle"));
}

TEST_F(AnimatorTest, TriggerWithoutAMatchingTransitionIsOnlyRecorded) {
  anim->SetTrigger("stop");
  anim->SetTrigger("tip");
  // Keeps the transition that leaves "package_idle" on a false flag from matching during the five
  // frames.
  anim->SetBool("package_idle", true);
  anim->Play("package_idle");           // "tip" applies only from idle
  engine.RunFrames(5);
  EXPECT_TRUE(anim->IsInState("package_idle"));
  EXPECT_TRUE(anim->IsTriggerSet("stop"));
  EXPECT_TRUE(anim->IsTriggerSet("tip"));
  anim->ResetTrigger("stop");
  EXPECT_FALSE(anim->IsTriggerSet("stop"));
}

TEST_F(AnimatorTest, BoolTransitionsMoveInAndOutAndDoNotCutATriggeredClip) {
  std::vector<std::string> events;
  anim->onAnyEvent.Subscribe([&](const std::string& fn) { events.push_back(fn); });
  anim->SetBool("package_idle", true);
  engine.RunFrames(1);
  EXPECT_TRUE(anim->IsInState("package_idle"));
  engine.RunSeconds(0.65f);  // a looping clip sends its events every loop
  // About 0.667 s have been played: Pulse at 0.0, at 0.3, and again at 0.6 when the loop starts
  // over. The next would come at 0.9.
  EXPECT_EQ(events.size(), 3u);

  anim->SetTrigger("destroy");
  engine.RunSeconds(0.3f);
  EXPECT_TRUE(anim->IsInState("destroy"));  // the flag is still set, but the clip plays on
  engine.RunSeconds(0.3f);
  EXPECT_TRUE(anim->IsInState("package_idle"));  // back to default, and the flag takes it on

  anim->SetBool("package_idle", false);
  engine.RunFrames(1);
  EXPECT_TRUE(anim->IsInState("idle"));
}

TEST_F(AnimatorTest, ClipsChainToTheirNextStateAndSpeedScalesTime) {
  anim->speed = 2;
  anim->SetBool("package_idle", true);  // the trigger's transition comes first
  anim->SetTrigger("tip");
  engine.RunFrames(1);
  EXPECT_TRUE(anim->IsInState("tip"));
  // The transition and the first advance happen in the same frame, and speed scales that step:
  // 2/60 s of a 0.3 s clip is about 0.11.
  EXPECT_NEAR(anim->GetNormalizedTime(), 2 * (1 / 60.f) / 0.3f, 1e-4f);
  // At double speed "tip" lasts 0.15 s of engine time, so this step carries it past its end.
  engine.RunSeconds(0.16f);
  EXPECT_TRUE(anim->IsInState("package_idle"));
}

TEST_F(AnimatorTest, AStateWithNothingToSendStillRunsItsTimeAndWakesOnAnyChange) {
  int pulses = 0, ends = 0;
  anim->OnEvent("Pulse", [&] { ++pulses; });
  anim->OnEvent("OnDestroyAnimEnd", [&] { ++ends; });
  // "idle" loops without events: its time runs on frame after frame all the same.
  engine.RunFrames(30);
  EXPECT_NEAR(anim->GetNormalizedTime(), 30 * (1 / 60.f) / 1.f, 1e-4f);
  // The clip replaced in code by one with an event: the next loop sends it.
  anim->AddClip({"idle", 0.25f, true, "", {{0.1f, "Pulse"}}});
  engine.RunSeconds(0.5f);
  // Half a second covers two loops of 0.25 s, with one Pulse in each.
  EXPECT_EQ(pulses, 2);
  // A clip that ended and holds (it has no next state and the default is itself) sends
  // nothing more, until it is played again.
  anim->SetDefaultState("destroy");
  anim->Play("destroy");
  engine.RunSeconds(1);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(anim->IsInState("destroy"));
  EXPECT_FLOAT_EQ(anim->GetNormalizedTime(), 1);
  // Playing the state it is already in restarts the clip from the beginning, so the event at 0.4
  // is sent a second time within 0.45 s.
  anim->Play("destroy");
  engine.RunSeconds(0.45f);
  EXPECT_EQ(ends, 2);
  // A parameter set while it holds is looked at in the next frame.
  anim->SetBool("package_idle", true);
  engine.RunFrames(1);
  EXPECT_TRUE(anim->IsInState("package_idle"));
}

TEST_F(AnimatorTest, TurningTheObjectOffAndOnStartsTheAnimatorOver) {
  anim->SetBool("package_idle", true);
  // Both parameters match from idle, and "destroy" wins because its transition is listed first.
  // The flag stays set, which lets the test see that the restart clears it.
  anim->SetTrigger("destroy");
  engine.RunFrames(2);
  EXPECT_TRUE(anim->IsInState("destroy"));
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_TRUE(anim->IsInState("idle"));
  EXPECT_FALSE(anim->GetBool("package_idle"));
  // Had a parameter survived the restart, these frames would move the Animator out of idle again.
  engine.RunFrames(2);
  EXPECT_TRUE(anim->IsInState("idle"));
}

TEST_F(AnimatorTest, AnEventThatDestroysTheObjectEndsTheUpdate) {
  int heard = 0;
  anim->OnEvent("Pulse", [&] {
    ++heard;
    // Runs inside the Animator's own update, at the Pulse at time 0.0. From here on the test reads
    // only its local counter, not the object or its Animator.
    Destroy(go);
  });
  anim->SetBool("package_idle", true);
  engine.RunSeconds(1);  // the second Pulse of the clip never comes
  EXPECT_EQ(heard, 1);
}

TEST(AnimatorTemplate, BadSettingsAreReportedWithTheirField) {
  // Each faulty entry breaks one rule: a length that is not a number, a clip without a name, an
  // event at 0.5 in a clip of 0.2, a transition without a target, and one without a trigger or
  // bool.
  Template bad("Items/Bad", nlohmann::json::parse(R"({
    "name": "Bad",
    "components": [{"type": "Animator",
      "clips": [{"name": "a", "length": "long"}, {"length": 1},
                {"name": "b", "length": 0.2, "events": [{"time": 0.5, "function": "Late"}]}],
      "transitions": [{"trigger": "x"}, {"to": "a"}]}]
  })"));
  ContentErrors errs;
  errs.SetQuiet(true);
  EXPECT_FALSE(bad.Validate(errs));
  std::vector<std::string> fields;
  for (const auto& e : errs.all()) fields.push_back(e.field);
  const std::string at = "template.components[0].";
  // The comparison is exact, so it also fixes the order of the reports and that validation goes on
  // after the first error. A bad value is reported by its own path, a missing name, target or
  // condition by the path of the entry.
  EXPECT_EQ(fields, (std::vector<std::string>{at + "clips[0].length", at + "clips[1]", at + "clips[2].events[0].time",
                                              at + "transitions[0]", at + "transitions[1]"}));
}

}  // namespace
