/*
 * Exercises tweens, sequences and tween-driven routines by starting them on scene objects,
 * stepping an engine with RunSeconds or RunFrames, and comparing positions, colours, callback
 * counts and handle state afterwards. The tween functions take no engine argument, so an engine
 * has to exist before a test starts one; the curve test alone calls the easing function directly.
 * Callbacks write into locals of the test body by reference, so the steps that fire them must run
 * while those locals are in scope. Run lengths are chosen against tween durations, usually a
 * little past or short of an end, so changing one means reworking the other.
 */
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {


// GoogleTest builds a new fixture for each TEST_F, so a test begins with its own engine and scene.
// That is why tests can compare ActiveCount with absolute numbers such as 0 or 800.
struct TweenTest : ::testing::Test {
  Engine engine;
  // The returned pointer is not the caller's to delete; a test that wants an object gone early
  // calls Destroy on it.
  GameObject* Make(const char* name, Vector3 at = {}) {
    GameObject* go = engine.scene().CreateObject(name);
    go->transform().SetPosition(at);
    return go;
  }
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// ---- Curves ----------------------------------------------------------------------------

struct EaseCase {
  // t is the fraction of the duration that has passed and expected the fraction of the way
  // covered. The latter may leave 0..1, because the Back and Elastic curves overshoot.
  Ease ease;
  float t;
  float expected;
};

TEST(EaseTest, CurvesPassThroughTheirKnownPoints) {
  // Some values worked out: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and InSine at 0.5 is 1 -
  // cos(45 degrees) = 0.2928932. An Out curve mirrors its In curve, so OutBack at 0.5 is 1 -
  // (-0.0876975) = 1.0876975.
  const EaseCase cases[] = {
      {Ease::Linear, 0.25f, 0.25f},       {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.25f, -0.0996818f}, {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InSine, 0.5f, 0.2928932f},
      {Ease::OutSine, 0.5f, 0.7071068f},  {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::OutElastic, 0.5f, 1.015625f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4f) << "ease " << int(c.ease) << " at " << c.t;

  // Walks the enum by number, so it covers the curves declared from Linear through OutElastic. A
  // curve added after OutElastic is not reached until this bound moves.
  for (int e = int(Ease::Linear); e <= int(Ease::OutElastic); ++e) {
    EXPECT_NEAR(EaseValue(Ease(e), 0), 0, 1e-5f) << "ease " << e;
    EXPECT_NEAR(EaseValue(Ease(e), 1), 1, 1e-5f) << "ease " << e;
  }
}

// ---- Values ----------------------------------------------------------------------------

TEST_F(TweenTest, EveryKindLandsExactlyOnItsEndValue) {
  GameObject* a = Make("a", {1, 1, 0});
  GameObject* b = Make("b");
  // The parent itself moves and turns during the test, so the checks on b read its local position
  // and scale.
  b->transform().SetParent(&a->transform(), false);
  auto* sprite = a->AddComponent<SpriteRenderer>();
  auto* label = b->AddComponent<TextLabel>();
  float value = 0;

  // The overshooting, elastic and bouncing curves leave the straight path on the way, which makes
  // them the harder cases for ending exactly on the target.
  Tween::Move(a->transform(), {3, -2, 0}, 0.5f).SetEase(Ease::OutBack);
  Tween::MoveLocal(b->transform(), {0.5f, 0.25f, 0}, 0.4f);
  Tween::Scale(b->transform(), 2.f, 0.3f).SetEase(Ease::OutElastic);
  Tween::Rotate(a->transform(), 90, 0.5f).SetEase(Ease::InOutBack);
  Tween::Color(*sprite, Color{0.5f, 0.25f, 0, 1}, 0.5f);
  Tween::Color(*label, Color::red(), 0.2f);
  Tween::Float(10, 20, 0.5f, [&](float v) { value = v; }).SetEase(Ease::OutBounce);
  // The longest tween takes 0.5 s, so all of them are over by now.
  engine.RunSeconds(0.6f);

  ExpectNear(a->transform().position(), {3, -2, 0});
  ExpectNear(b->transform().localPosition(), {0.5f, 0.25f, 0});
  ExpectNear(b->transform().localScale(), {2, 2, 2});
  EXPECT_FLOAT_EQ(a->transform().rotation(), 90);
  // Colours are compared with ==, without a tolerance: the last step has to store the end value
  // itself, not a rounded blend.
  EXPECT_EQ(sprite->color, (Color{0.5f, 0.25f, 0, 1}));
  EXPECT_EQ(label->color, Color::red());
  EXPECT_FLOAT_EQ(value, 20);
  EXPECT_EQ(engine.Get<Tweens>().ActiveCount(), 0u);
}

TEST_F(TweenTest, StartsFromWhereTheValueIsWhenItStartsAndEasesOnTheWay) {
  GameObject* a = Make("a");
  auto* sprite = a->AddComponent<SpriteRenderer>();
  sprite->color = {1, 0, 0, 1};
  Tween::Move(a->transform(), {4, 0, 0}, 1).SetEase(Ease::InQuad).SetDelay(0.5f);
  Tween::Fade(*sprite, 0, 1).SetEase(Ease::Linear);
  a->transform().SetPosition({2, 0, 0});  // moved before the tween starts: it starts here
  engine.RunSeconds(1.0f);                 // half of the move, after its delay
  // The start value is read when the delay ends, not at creation. Half way through, InQuad gives
  // 0.25 of the distance from 2 to 4, so x is 2.5; a start taken at creation would give 0 + 4 *
  // 0.25 = 1.
  EXPECT_NEAR(a->transform().position().x, 2 + 2 * 0.25f, 1e-3f);
  EXPECT_NEAR(sprite->color.a, 0, 1e-3f);
  EXPECT_FLOAT_EQ(sprite->color.r, 1);     // a fade leaves the colour alone
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
  // -1 lies outside the 0..1 range of both tweens, so a setter that never ran would show up.
  float yoyo = -1, restart = -1;
  int yoyoDone = 0;
  Tween::Float(0, 1, 0.5f, [&](float v) { yoyo = v; }).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo)
      .OnComplete([&] { ++yoyoDone; });
  Tween endless = Tween::Float(0, 1, 0.5f, [&](float v) { restart = v; }).SetEase(Ease::Linear).SetLoops(-1);
  // Each pass lasts 0.5 s, so this is 0.25 s into the second one: yoyo has come down from 1 to
  // 0.5, while restart has climbed from 0 to 0.5.
  engine.RunSeconds(0.75f);
  EXPECT_NEAR(yoyo, 0.5f, 0.02f);     // on the way back
  EXPECT_NEAR(restart, 0.5f, 0.02f);  // second time round
  engine.RunSeconds(0.5f);
  // Two yoyo passes end at 1 s, back on the start value rather than on 1.
  EXPECT_FLOAT_EQ(yoyo, 0);
  EXPECT_EQ(yoyoDone, 1);
  EXPECT_TRUE(endless.IsActive());
  // A tween without an end reports -1 as its duration.
  EXPECT_FLOAT_EQ(endless.Duration(), -1);
}

TEST_F(TweenTest, CompletionRunsOnceWhetherItEndsOrIsKilledComplete) {
  GameObject* a = Make("a");
  int done = 0, updates = 0;
  // Three loops of 0.2 s last 0.6 s in total: the check at 0.5 s falls in the third loop, the one
  // at 1 s after the end. Completion belongs to the whole tween, not to each loop.
  Tween t = Tween::Move(a->transform(), {1, 0, 0}, 0.2f).SetLoops(3).OnComplete([&] { ++done; })
                .OnUpdate([&] { ++updates; });
  engine.RunSeconds(0.5f);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(t.IsPlaying());
  engine.RunSeconds(0.5f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t.IsActive());
  t.Kill(true);  // already over: nothing happens
  EXPECT_EQ(done, 1);
  EXPECT_GT(updates, 30);

  int killedDone = 0;
  // Ten seconds cannot pass in two frames, so reaching the end value and the callback must both
  // come from Kill(true).
  Tween k = Tween::Move(a->transform(), {5, 5, 0}, 10).OnComplete([&] { ++killedDone; });
  engine.RunFrames(2);
  k.Kill(true);
  ExpectNear(a->transform().position(), {5, 5, 0});
  EXPECT_EQ(killedDone, 1);
  Tween q = Tween::Move(a->transform(), {0, 0, 0}, 10).OnComplete([&] { ++killedDone; });
  // Without the argument, Kill leaves the object where it is and skips OnComplete, so the count
  // stays at 1.
  q.Kill();
  engine.RunFrames(2);
  EXPECT_EQ(killedDone, 1);
  ExpectNear(a->transform().position(), {5, 5, 0});
}

TEST_F(TweenTest, DelayedCallWaitsScaledTimeUnlessUnscaled) {
  std::vector<std::string> calls;
  Tween::DelayedCall(0.5f, [&] { calls.push_back("scaled"); });
  Tween::DelayedCall(0.5f, [&] { calls.push_back("unscaled"); }).SetUnscaled();
  engine.RunSeconds(0.45f);
  EXPECT_TRUE(calls.empty());
  // Both calls have waited 0.45 s. With scaled time stopped, the six frames supply the last 0.05 s
  // to the unscaled call alone; the scaled one gets its share once the scale is back at 1.
  Time::SetTimeScale(0);
  engine.RunFrames(6);
  EXPECT_EQ(calls, std::vector<std::string>{"unscaled"});
  Time::SetTimeScale(1);
  engine.RunFrames(6);
  EXPECT_EQ(calls, (std::vector<std::string>{"unscaled", "scaled"}));
}

// ---- Sequences -------------------------------------------------------------------------

TEST_F(TweenTest, SequencePlaysItsPartsInOrderAndTakesTheirTotalTime) {
  GameObject* a = Make("a");
  std::vector<std::string> log;
  Sequence s = Sequence::Create();
  // The timeline: first move 0 to 0.2, callback at 0.2, pause until 0.3, second move 0.3 to 0.5.
  // Join starts the scale together with the second move, so it runs from 0.3 to 0.7.
  // InsertCallback takes a time counted from the start of the sequence and does not push later
  // parts back.
  s.Append(Tween::Move(a->transform(), {1, 0, 0}, 0.2f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("right"); }))
      .AppendCallback([&] { log.push_back("callback"); })
      .AppendInterval(0.1f)
      .Append(Tween::Move(a->transform(), {1, 1, 0}, 0.2f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("up"); }))
      .Join(Tween::Scale(a->transform(), 2.f, 0.4f).OnComplete([&] { log.push_back("scaled"); }))
      .InsertCallback(0.05f, [&] { log.push_back("early"); })
      .OnComplete([&] { log.push_back("done"); });
  // The length is the latest end, 0.3 + 0.4, because joined parts overlap instead of adding up.
  EXPECT_FLOAT_EQ(s.Duration(), 0.7f);

  engine.RunSeconds(0.25f);  // during the interval
  ExpectNear(a->transform().position(), {1, 0, 0});
  EXPECT_FLOAT_EQ(a->transform().localScale().x, 1);
  engine.RunSeconds(0.15f);  // half of the second leg, which starts where the first ended
  EXPECT_NEAR(a->transform().position().x, 1, 1e-4f);
  EXPECT_NEAR(a->transform().position().y, 0.5f, 0.05f);
  engine.RunSeconds(0.4f);
  ExpectNear(a->transform().position(), {1, 1, 0});
  EXPECT_FLOAT_EQ(a->transform().localScale().x, 2);
  // The log follows time, not the order of the calls above: "early" was added last but fires at
  // 0.05 s.
  EXPECT_EQ(log, (std::vector<std::string>{"early", "right", "callback", "up", "scaled", "done"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceRestartLoopReplaysEverything) {
  GameObject* a = Make("a");
  int callbacks = 0, done = 0;
  Sequence s = Sequence::Create();
  // One pass takes 0.1 s with the callback at its very end, so each loop must still run it before
  // jumping back. At 0.15 s the second pass is half done; by 0.45 s all three are over.
  s.Append(Tween::MoveLocal(a->transform(), {1, 0, 0}, 0.1f))
      .AppendCallback([&] { ++callbacks; })
      .SetLoops(3)
      .OnComplete([&] { ++done; });
  engine.RunSeconds(0.15f);
  EXPECT_EQ(callbacks, 1);
  EXPECT_LT(a->transform().localPosition().x, 1);  // jumped back for the second loop
  engine.RunSeconds(0.3f);
  EXPECT_EQ(callbacks, 3);
  EXPECT_EQ(done, 1);
}

// ---- By object, and lifetime -----------------------------------------------------------

TEST_F(TweenTest, PauseResumeAndKillEveryTweenOfAnObject) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  int aDone = 0, bDone = 0;
  Tween::Move(a->transform(), {1, 0, 0}, 1).OnComplete([&] { ++aDone; });
  Tween::Scale(a->transform(), 3.f, 1).OnComplete([&] { ++aDone; });
  // A Float tween touches no object by itself; SetTarget ties it to a, which is why the calls on a
  // below count 3 tweens.
  Tween::Float(0, 1, 1, [](float) {}).SetTarget(*a);
  Tween bMove = Tween::Move(b->transform(), {1, 0, 0}, 1).OnComplete([&] { ++bDone; });

  EXPECT_EQ(Tween::Pause(*a), 3);
  const Vector3 held = a->transform().position();
  engine.RunSeconds(0.3f);
  EXPECT_EQ(a->transform().position(), held);
  EXPECT_GT(b->transform().position().x, 0);
  EXPECT_EQ(Tween::Play(*a), 3);
  engine.RunFrames(3);
  EXPECT_GT(a->transform().position().x, held.x);

  EXPECT_TRUE(Tween::IsTweening(*a));
  EXPECT_EQ(Tween::Kill(*a), 3);
  EXPECT_FALSE(Tween::IsTweening(*a));
  EXPECT_EQ(Tween::Kill(*b, true), 1);
  EXPECT_FALSE(bMove.IsActive());
  // Longer than the killed tweens had left, so one that was merely held would finish here and
  // raise aDone.
  engine.RunSeconds(1);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(bDone, 1);
  ExpectNear(b->transform().position(), {1, 0, 0});
}

TEST_F(TweenTest, TweensOfADestroyedObjectEndQuietly) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  auto* sprite = b->AddComponent<SpriteRenderer>();
  int updates = 0, completions = 0;
  Tween move = Tween::Move(a->transform(), {5, 0, 0}, 1).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completions; });
  Sequence seq = Sequence::Create();
  seq.Append(Tween::Scale(a->transform(), 2.f, 0.2f)).AppendCallback([&] { ++completions; });
  Tween::Color(*sprite, Color::clear(), 1).OnComplete([&] { ++completions; });
  engine.RunFrames(3);
  // Taken before Destroy, so even one further OnUpdate would break the equality below.
  const int before = updates;

  Destroy(a);
  Destroy(sprite);  // only the renderer: its object stays
  // Outlasts every duration used here. completions is shared by the plain tween, the sequence's
  // callback and the colour tween, so 0 shows that none of them ran after its object or component
  // went away.
  engine.RunSeconds(1.5f);  // the objects' memory is gone after the first of these frames
  EXPECT_EQ(updates, before);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(engine.Get<Tweens>().ActiveCount(), 0u);
}

TEST_F(TweenTest, FollowLandsOnAMovingTargetAndStopsWhenItDies) {
  GameObject* fly = Make("fly");
  GameObject* item = Make("item", {2, 0, 0});
  Tween::Move(item->transform(), {2, 3, 0}, 2).SetEase(Ease::Linear);  // the target keeps moving
  bool reached = false;
  Vector3 landed, targetThen;
  // Both positions are recorded inside the callback because the item goes on moving until 2 s. It
  // climbs 1.5 units a second, so y is about 1.5 when the follow ends after 1 s.
  Tween::Follow(fly->transform(), Ref<GameObject>(item), 1).SetEase(Ease::InOutBack).OnComplete([&] {
    reached = true;
    landed = fly->transform().position();
    targetThen = item->transform().position();
  });
  engine.RunSeconds(0.5f);
  EXPECT_FALSE(reached);
  EXPECT_GT(fly->transform().position().x, 0.5f);
  engine.RunSeconds(0.55f);
  EXPECT_TRUE(reached);
  ExpectNear(landed, targetThen, 1e-5f);  // where the target is at that moment
  EXPECT_GT(landed.y, 1.4f);              // not where it was when the follow began

  GameObject* other = Make("other", {-3, 0, 0});
  bool otherReached = false;
  Tween chase = Tween::Follow(fly->transform(), Ref<GameObject>(other), 1).OnComplete([&] { otherReached = true; });
  engine.RunSeconds(0.3f);
  const Vector3 stopped = fly->transform().position();
  // Losing the target ends the follow without completing it: the follower stays where it was.
  Destroy(other);
  engine.RunSeconds(1);
  EXPECT_FALSE(otherReached);
  EXPECT_FALSE(chase.IsActive());
  EXPECT_EQ(fly->transform().position(), stopped);
}

// ---- Callbacks that change the tweens --------------------------------------------------

TEST_F(TweenTest, CallbacksMayKillAndStartTweensWhileTheyStep) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  int laterUpdates = 0, startedUpdates = 0;
  // Declared ahead of first so that the callback can capture it by reference. It is assigned
  // before any frame runs, so the callback sees the real tween.
  Tween later;
  // The first kills itself and a later one, starts another, and kills every tween of b.
  Tween first = Tween::Float(0, 1, 1, [](float) {});
  // Having killed itself, first runs this callback once, so exactly one new tween is started and
  // startedUpdates is 1 after the second frame.
  first.OnUpdate([&] {
    first.Kill();
    later.Kill();
    Tween::Kill(*b);
    Tween::Float(0, 1, 1, [&](float) { ++startedUpdates; });
  });
  later = Tween::Float(0, 1, 1, [&](float) { ++laterUpdates; });
  Tween onB = Tween::Move(b->transform(), {1, 1, 0}, 1);
  Tween::Move(a->transform(), {1, 0, 0}, 0.1f).OnComplete([&] { Tween::Move(a->transform(), {0, 0, 0}, 0.1f); });

  engine.RunFrames(1);
  EXPECT_FALSE(first.IsActive());
  // The kill takes effect within the same step, before the later tween has had its turn.
  EXPECT_EQ(laterUpdates, 0);
  EXPECT_EQ(startedUpdates, 0);  // made during the step: first stepped next frame
  EXPECT_FALSE(onB.IsActive());
  engine.RunFrames(1);
  EXPECT_EQ(startedUpdates, 1);
  engine.RunSeconds(0.3f);
  ExpectNear(a->transform().position(), {0, 0, 0});  // the chained move ran
}

// ---- Routines --------------------------------------------------------------------------

struct Waiter : Component {
  std::vector<std::string> log;
  // Both parameters are passed by value so that they live in the coroutine's own frame. A
  // reference to the name would dangle, since the temporary string is gone by the time the routine
  // resumes.
  Routine WaitFor(Tween t, std::string name) {
    co_await t.WaitForCompletion();
    log.push_back(name);
  }
};

TEST_F(TweenTest, ARoutineAwaitsATweenUntilItEndsOrIsKilled) {
  GameObject* a = Make("a");
  auto* w = a->AddComponent<Waiter>();
  Tween slow = Tween::Move(a->transform(), {1, 0, 0}, 0.5f);
  Tween killed = Tween::Float(0, 1, 5, [](float) {});
  w->StartRoutine(w->WaitFor(slow, "moved"));
  w->StartRoutine(w->WaitFor(killed, "killed"));
  engine.RunSeconds(0.4f);
  EXPECT_TRUE(w->log.empty());
  engine.RunSeconds(0.2f);
  EXPECT_EQ(w->log, std::vector<std::string>{"moved"});
  // Killed without completing, far short of its 5 s, yet the waiting routine still resumes.
  killed.Kill();
  engine.RunFrames(1);
  EXPECT_EQ(w->log, (std::vector<std::string>{"moved", "killed"}));
}

// ---- Many at once ----------------------------------------------------------------------

TEST_F(TweenTest, EightHundredTweensRunAtOnceWithoutGrowingThePool) {
  Tweens& tweens = engine.Get<Tweens>();
  const size_t capacity = tweens.capacity();
  // The unchanged-capacity checks below rely on room for 800 tweens from the start.
  EXPECT_GE(capacity, 800u);
  std::vector<GameObject*> objects;
  for (int i = 0; i < 800; ++i) {
    objects.push_back(Make("o"));
    // Durations range from 0.1 to 0.149 s, so the tweens do not all end together but are all over
    // within 0.2 s.
    Tween::Move(objects.back()->transform(), {float(i), 1, 0}, 0.1f + 0.001f * float(i % 50));
  }
  EXPECT_EQ(tweens.ActiveCount(), 800u);
  EXPECT_EQ(tweens.capacity(), capacity);
  engine.RunSeconds(0.2f);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  for (int i = 0; i < 800; ++i) ExpectNear(objects[size_t(i)]->transform().position(), {float(i), 1, 0});
  // Slots are reused: another 800 fit in the same room.
  for (GameObject* go : objects) Tween::Scale(go->transform(), 2.f, 0.1f);
  EXPECT_EQ(tweens.capacity(), capacity);
}

TEST_F(TweenTest, HandlesOutliveTheirEngineHarmlessly) {
  Tween t;
  {
    // Lives alongside the fixture's engine. The tween made in this block belongs to the inner one,
    // as it goes inactive when that engine is destroyed.
    Engine inner;
    t = Tween::Float(0, 1, 1, [](float) {});
    EXPECT_TRUE(t.IsActive());
  }
  EXPECT_FALSE(t.IsActive());
  // Calls on a handle whose engine is gone must do nothing.
  t.Kill();
  t.SetEase(Ease::Linear);
}

}  // namespace
