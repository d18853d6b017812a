// Stepped routines: their waits, their order within a frame, and how they end.
#include "platform/Engine.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Starts coroutines on components, steps the engine by hand and checks when they resume, in what
// order and whether their frames are freed. A routine runs at once up to its first wait; after
// that it advances as the engine steps. Results come back through counters, logs and this trace,
// which tests in the process share and SetUp therefore empties. Routines that loop forever write
// to locals of the test, so they have to be ended before those locals go.
std::vector<std::string> g_trace;

// Records the frame points it sees, so a test can read the order of one frame.
struct Tracer : Component {
  void FixedUpdate() override { g_trace.push_back("FixedUpdate"); }
  void Update() override { g_trace.push_back("Update"); }
  void LateUpdate() override { g_trace.push_back("LateUpdate"); }
};

// Sets a flag when the routine frame holding it is destroyed.
struct FrameGuard {
  // The destructor writes through this pointer, so the flag must outlive the routine's frame.
  bool* destroyed;
  ~FrameGuard() { *destroyed = true; }
};

struct Fixture : ::testing::Test {
  Engine engine;
  GameObject* go = engine.scene().CreateObject("owner");
  Tracer* owner = go->AddComponent<Tracer>();
  void SetUp() override { g_trace.clear(); }
  // Steps until the first fixed step of a frame is certain: 1/50 s frames run one fixed step each.
  void Frame() { engine.Step(0.02f); }
};

TEST_F(Fixture, StartingRunsAtOnceUpToTheFirstWait) {
  int steps = 0;
  // The counter is a parameter because parameters are copied into the coroutine's frame. A capture
  // would stay in the temporary lambda, which is gone by the time of the second increment.
  owner->StartRoutine([](int* s) -> Routine {
    ++*s;
    co_await NextFrame{};
    ++*s;
  }(&steps));
  EXPECT_EQ(steps, 1);
  Frame();
  EXPECT_EQ(steps, 2);
  // A finished routine must also leave the scheduler, not just stop resuming.
  EXPECT_EQ(engine.scheduler().RunningCount(), 0u);
}

TEST_F(Fixture, EachWaitResumesAtItsPointOfTheFrame) {
  auto tag = [](const char* name, auto wait) -> Routine {
    co_await wait;
    g_trace.push_back(name);
  };
  owner->StartRoutine(tag("end of frame", EndOfFrame{}));
  owner->StartRoutine(tag("next frame", NextFrame{}));
  owner->StartRoutine(tag("fixed step", NextFixedStep{}));
  owner->StartRoutine(tag("seconds", Seconds{0}));
  owner->StartRoutine(tag("until", Until{[] { return true; }}));
  Frame();
  // The end-of-frame routine was started first and comes last, so the point of the frame decides
  // the order, not the start. The three that resume after Update keep the order in which they were
  // started.
  const std::vector<std::string> expected{"FixedUpdate", "fixed step", "Update", "next frame", "seconds",
                                          "until", "LateUpdate", "end of frame"};
  EXPECT_EQ(g_trace, expected);
}

// A routine still waiting keeps its place ahead of one that parked again during the
// frame's pass, though that one was started first; the lists are reused frame after frame.
TEST_F(Fixture, AStillWaitingRoutineStaysAheadOfOneThatParkedMeanwhile) {
  auto twice = []() -> Routine {
    co_await NextFrame{};
    co_await NextFrame{};
    g_trace.push_back("parked again");
  };
  auto timed = []() -> Routine {
    co_await Seconds{0.03f};  // not due after the first 20 ms frame, due after the second
    g_trace.push_back("still waiting");
  };
  owner->StartRoutine(twice());
  owner->StartRoutine(timed());
  for (int f = 0; f < 3; ++f) Frame();
  std::erase_if(g_trace, [](const std::string& t) { return t.find(' ') == std::string::npos; });
  const std::vector<std::string> expected{"still waiting", "parked again"};
  EXPECT_EQ(g_trace, expected);
  EXPECT_EQ(engine.scheduler().RunningCount(), 0u);
}

TEST_F(Fixture, AWaitThatIsAlreadyOverStillWaitsForItsNextCheck) {
  std::vector<uint64_t> frames;
  owner->StartRoutine([](std::vector<uint64_t>* f) -> Routine {
    co_await Seconds{0};
    f->push_back(Time::frameCount());
    co_await Until{[] { return true; }};
    f->push_back(Time::frameCount());
    co_await EndOfFrame{};
    f->push_back(Time::frameCount());
    co_await EndOfFrame{};  // asked for during the end of frame: the next frame's end
    f->push_back(Time::frameCount());
  }(&frames));
  engine.RunFrames(4);
  // Seconds{0} resumes in frame 1. Until is true from the outset but is first checked in frame 2.
  // The end of frame 2 is still ahead at that moment, so the first EndOfFrame resumes there and
  // the second in frame 3.
  EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2, 2, 3}));
}

TEST_F(Fixture, SecondsFollowScaledGameTime) {
  double resumedAt = -1;
  owner->StartRoutine([](double* at) -> Routine {
    co_await Seconds{1.0f};
    *at = Time::timeAsDouble();
  }(&resumedAt));
  Time::SetTimeScale(0.5f);
  // 100 frames of 0.01 s at half speed make 0.5 game seconds, short of the 1.0 asked for. The next
  // 110 bring the clock to 1.05.
  engine.RunFrames(100, 0.01f);  // one real second is half a game second
  EXPECT_LT(resumedAt, 0);
  engine.RunFrames(110, 0.01f);
  // One frame advances game time by 0.005, so the tolerance allows for resuming about one frame
  // late.
  EXPECT_NEAR(resumedAt, 1.0, 0.006);
}

struct CountingWait {
  int* checks;
  int until;
  // With until = 3 the answers are true, true, false, so the third check ends the wait.
  bool KeepWaiting() { return ++*checks < until; }
};

TEST_F(Fixture, WaitObjectsAreAskedOncePerFrame) {
  int checks = 0;
  bool done = false;
  owner->StartRoutine([](int* c, bool* d) -> Routine {
    co_await CountingWait{c, 3};
    *d = true;
  }(&checks, &done));
  engine.RunFrames(2);
  // Two frames give two checks, so starting the routine does not ask the wait object by itself.
  EXPECT_EQ(checks, 2);
  EXPECT_FALSE(done);
  engine.RunFrames(1);
  EXPECT_EQ(checks, 3);
  EXPECT_TRUE(done);
  engine.RunFrames(3);
  // Once over, the wait is not asked again.
  EXPECT_EQ(checks, 3);
}

// With frames at 0 this runs through without suspending, which is the case where a parent must go
// on without a later resumption.
Routine Child(std::vector<std::string>* log, int frames) {
  log->push_back("child start");
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  log->push_back("child end");
}

TEST_F(Fixture, NestedRoutinesRunToTheirEndFirst) {
  std::vector<std::string> log;
  owner->StartRoutine([](std::vector<std::string>* l) -> Routine {
    l->push_back("parent start");
    co_await Child(l, 2);
    l->push_back("parent after child");
    co_await Child(l, 0);  // a child that never suspends
    l->push_back("parent end");
  }(&log));
  // No frame has run yet: starting the parent also runs the child up to its own first wait.
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  // The second frame ends the first child. In that same frame the parent goes on, runs the second
  // child from start to end and finishes, so handing back costs no extra frame.
  engine.RunFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child",
                                           "child start", "child end", "parent end"}));
}

Routine Deep(int depth, int* leaves) {
  if (depth == 0) {
    co_await NextFrame{};
    ++*leaves;
    co_return;
  }
  co_await Deep(depth - 1, leaves);
}

TEST_F(Fixture, LongChainsOfNestedRoutinesEnd) {
  int leaves = 0;
  // Just the innermost of these 2001 nested routines waits for a frame. One frame must then unwind
  // the whole chain; if each return took a frame of its own, the check below would fail.
  owner->StartRoutine(Deep(2000, &leaves));
  engine.RunFrames(1);
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(engine.scheduler().RunningCount(), 0u);
}

// A routine that would record any resumption after its owner went away.
Routine Watched(bool* destroyed, int* resumes) {
  // The guard lives in the coroutine's frame, and the loop has no exit, so the flag is set when
  // something outside ends the routine.
  FrameGuard guard{destroyed};
  for (;;) {
    co_await NextFrame{};
    ++*resumes;
  }
}

TEST_F(Fixture, RoutinesEndWithoutResumingWhenTheirObjectGoesAway) {
  struct Case { const char* name; std::function<void(GameObject* parent, GameObject* child)> end; };
  const std::vector<Case> cases{
      {"object deactivated", [](GameObject*, GameObject* c) { c->SetActive(false); }},
      {"parent deactivated", [](GameObject* p, GameObject*) { p->SetActive(false); }},
      {"object destroyed", [](GameObject*, GameObject* c) { Destroy(c); }},
      {"parent destroyed", [](GameObject* p, GameObject*) { Destroy(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = engine.scene().CreateObject("parent");
    // Some cases destroy the parent, after which the raw pointer tells nothing. The Ref shows
    // whether it still exists and guards the cleanup at the end of the loop.
    Ref<GameObject> parentRef(parent);
    GameObject* child = engine.scene().CreateObject("child", &parent->transform());
    auto* comp = child->AddComponent<Tracer>();
    bool destroyed = false;
    int resumes = 0;
    comp->StartRoutine(Watched(&destroyed, &resumes));
    engine.RunFrames(2);
    EXPECT_EQ(resumes, 2);
    c.end(parent, child);
    // The frame must be gone as soon as the call returns, with no engine step in between, for
    // deactivating and destroying alike.
    EXPECT_TRUE(destroyed);
    engine.RunFrames(3);
    EXPECT_EQ(resumes, 2);
    if (parentRef) Destroy(parentRef.get());
    engine.RunFrames(1);
  }
}

TEST_F(Fixture, DisablingAComponentKeepsItsRoutines) {
  bool destroyed = false;
  int resumes = 0;
  owner->StartRoutine(Watched(&destroyed, &resumes));
  // This switches off the component while its object stays active, and routines depend on the
  // object.
  owner->SetEnabled(false);
  engine.RunFrames(2);
  EXPECT_EQ(resumes, 2);
  EXPECT_FALSE(destroyed);
  owner->StopAllRoutines();  // before the flags it writes go out of scope
  EXPECT_TRUE(destroyed);
}

TEST_F(Fixture, ARoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  bool destroyed = false;
  bool afterWait = false;
  owner->StartRoutine([](GameObject* self, bool* d, bool* after) -> Routine {
    FrameGuard guard{d};
    co_await NextFrame{};
    self->SetActive(false);
    EXPECT_FALSE(*d);  // still running: its frame is not pulled away under it
    co_await NextFrame{};
    *after = true;
  }(go, &destroyed, &afterWait));
  engine.RunFrames(3);
  // The second wait is where the routine ends: its locals are destroyed, and the line after the
  // wait is not reached.
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(afterWait);
}

TEST_F(Fixture, StartingOnAnInactiveObjectDoesNothing) {
  go->SetActive(false);
  // The capture has to exist before StartRoutine, or the message would be missed.
  LogCapture log;
  int steps = 0;
  // Calling the lambda creates the routine without running its body, so steps stays 0 when the
  // start is refused.
  auto h = owner->StartRoutine([](int* s) -> Routine {
    ++*s;
    co_return;
  }(&steps));
  EXPECT_FALSE(h.Running());
  EXPECT_EQ(steps, 0);
  EXPECT_TRUE(log.Contains("not started"));
}

TEST_F(Fixture, WaitingOnAnotherRoutineIsReleasedWhenItEnds) {
  GameObject* other = engine.scene().CreateObject("other");
  auto* otherComp = other->AddComponent<Tracer>();
  auto forever = []() -> Routine {
    for (;;) co_await NextFrame{};
  };
  RoutineHandle h = otherComp->StartRoutine(forever());
  bool released = false;
  owner->StartRoutine([](RoutineHandle w, bool* r) -> Routine {
    // The awaited routine has no end of its own, so this wait is over only once that routine is
    // stopped from outside, here by deactivating its object.
    co_await w;
    *r = true;
  }(h, &released));
  engine.RunFrames(3);
  EXPECT_FALSE(released);
  other->SetActive(false);
  EXPECT_FALSE(h.Running());
  // The waiter belongs to another, still active object and notices the end within the next frame.
  engine.RunFrames(1);
  EXPECT_TRUE(released);
}

TEST_F(Fixture, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
  LogCapture log;
  int otherResumes = 0;
  bool destroyed = false;
  owner->StartRoutine([]() -> Routine {
    co_await NextFrame{};
    // Thrown after a wait, so the exception arises inside an engine step, not in StartRoutine.
    throw std::runtime_error("boom");
  }(), "thrower");
  owner->StartRoutine(Watched(&destroyed, &otherResumes));
  engine.RunFrames(3);
  // Three resumptions in three frames: the other routine did not lose the frame in which this one
  // threw.
  EXPECT_EQ(otherResumes, 3);
  EXPECT_TRUE(log.Contains("routine 'thrower' of 'owner' ended by an exception: boom"));
  owner->StopAllRoutines();
}

TEST_F(Fixture, StoppingARoutineByHandle) {
  bool destroyed = false;
  int resumes = 0;
  RoutineHandle h = owner->StartRoutine(Watched(&destroyed, &resumes));
  engine.RunFrames(1);
  h.Stop();
  // Stop frees the frame before it returns; no engine step is needed.
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(h.Running());
  engine.RunFrames(2);
  EXPECT_EQ(resumes, 1);
}

TEST_F(Fixture, TimedCallbacksRunOnceAndNotForADeadOwner) {
  int calls = 0;
  owner->Invoke([&] { ++calls; }, 0.1f);
  GameObject* doomed = engine.scene().CreateObject("doomed");
  auto* d = doomed->AddComponent<Tracer>();
  // Adding 100 makes a call for the destroyed owner stand out from a second call of the first
  // callback.
  d->Invoke([&] { calls += 100; }, 0.1f);
  Destroy(doomed);
  // Five times the delay, so a callback that repeated would push the count above 1.
  engine.RunSeconds(0.5f);
  EXPECT_EQ(calls, 1);
}

}  // namespace

namespace {

// A wait built in the co_await expression from a lambda that owns heap data: some
// compilers destroy such temporaries twice, which the sanitizer build catches here.
TEST_F(Fixture, WaitsBuiltInTheAwaitExpressionAreDestroyedOnce) {
  int checks = 0;
  owner->StartRoutine([](int* n) -> Routine {
    std::vector<int> data{1, 2, 3};
    // The counter gives 1 < 3 and 2 < 3, which keep waiting, then 3 < 3, which ends the wait on
    // the third check. The Until that follows leaves the counter alone.
    co_await While{[data, n] { return ++*n < 3 && data.size() == 3; }};
    co_await Until{[data] { return data.size() == 3; }};
  }(&checks));
  engine.RunFrames(5);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(engine.scheduler().RunningCount(), 0u);
}

}  // namespace

namespace {

// A window at rest sleeps until the next timed thing is due: the engine tells when, in
// real seconds, from the routines waiting on Seconds and the timed callbacks.
TEST_F(Fixture, TheNextWakeIsTheEarliestTimedRoutineOrCallback) {
  EXPECT_TRUE(std::isinf(engine.SecondsUntilNextWake())) << "nothing waits on time";
  owner->StartRoutine([]() -> Routine { co_await NextFrame{}; }());
  EXPECT_TRUE(std::isinf(engine.SecondsUntilNextWake())) << "a frame wait is not a timed one";
  owner->StartRoutine([]() -> Routine { co_await Seconds{2.0f}; }());
  owner->Invoke([] {}, 0.75f);
  // The smaller of the 2.0 s wait and the 0.75 s callback.
  EXPECT_NEAR(engine.SecondsUntilNextWake(), 0.75, 1e-6);
  engine.RunFrames(50, 0.02f);  // one second: the callback has run
  // One second has passed, so the routine's 2.0 s has 1.0 left.
  EXPECT_NEAR(engine.SecondsUntilNextWake(), 1.0, 1e-4);
  Time::SetTimeScale(0.5f);
  // The remaining 1.0 game second divided by the scale of 0.5 gives 2.0.
  EXPECT_NEAR(engine.SecondsUntilNextWake(), 2.0, 1e-3) << "game seconds at half speed take twice the real time";
  Time::SetTimeScale(0);
  EXPECT_TRUE(std::isinf(engine.SecondsUntilNextWake())) << "a stopped clock wakes nothing";
  Time::SetTimeScale(1);
  // 60 frames of 0.02 s are 1.2 s, enough to finish the remaining second and leave nothing timed.
  engine.RunFrames(60, 0.02f);
  EXPECT_TRUE(std::isinf(engine.SecondsUntilNextWake()));
}

}  // namespace
