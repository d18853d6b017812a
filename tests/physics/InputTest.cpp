// Input: scripted pointer and key actions become one-frame presses and releases on the
// right frames, touches follow drags, and queued events behave as a window reports them.
#include "platform/Engine.h"
#include "platform/Input.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Writes what game code would see in each frame's Update.
struct Probe : Component {
  std::vector<std::string> mouse, keyW, touch;
  std::vector<float> x;
  static std::string Flags(bool d, bool h, bool u) {
    std::string s = std::string(d ? "D" : "") + (h ? "H" : "") + (u ? "U" : "");
    return s.empty() ? "-" : s;
  }
  void Update() override {
    mouse.push_back(Flags(Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)));
    keyW.push_back(Flags(Input::GetKeyDown(KeyCode::W), Input::GetKey("W"), Input::GetKeyUp("w")));
    x.push_back(Input::mousePosition().x);
    std::string t = std::to_string(Input::touchCount());
    if (Input::touchCount() > 0) t += "BMSEC"[int(Input::GetTouch(0).phase)];
    touch.push_back(t);
  }
};

struct InputFixture : ::testing::Test {
  Engine engine;
  Input& input = engine.Get<Input>();
  Probe* probe = engine.scene().CreateObject("probe")->AddComponent<Probe>();
  std::shared_ptr<ScriptedInput> Script() {
    auto s = std::make_shared<ScriptedInput>();
    input.AddSource(s);
    return s;
  }
  using V = std::vector<std::string>;
};

TEST_F(InputFixture, ScriptedPressHoldAndReleaseLastOneFrameEach) {
  auto pointer = Script();
  pointer->At(2).Press({100, 200}).At(5).Release();
  auto keys = Script();
  keys->At(1).KeyTap("W").Wait(2).KeyDown("W").KeyDown("W").Wait(1).KeyUp("W");

  engine.RunFrames(8);
  EXPECT_EQ(probe->mouse, (V{"-", "-", "DH", "H", "H", "U", "-", "-"}));
  EXPECT_EQ(probe->keyW, (V{"-", "DH", "U", "-", "DH", "U", "-", "-"}));   // a repeat while held is no new press
  EXPECT_FLOAT_EQ(probe->x[5], 100);                                        // released where it was pressed
  EXPECT_TRUE(pointer->finished() && keys->finished());
}

TEST_F(InputFixture, DragMovesThePointerAndTheTouch) {
  Script()->Drag({0, 0}, {30, 0}, 3);
  engine.RunFrames(6);
  EXPECT_EQ(probe->mouse, (V{"DH", "H", "H", "H", "U", "-"}));
  EXPECT_EQ(probe->x, (std::vector<float>{0, 10, 20, 30, 30, 30}));
  EXPECT_EQ(probe->touch, (V{"1B", "1M", "1M", "1M", "1E", "0"}));
}

TEST_F(InputFixture, TimedActionsWaitForGameTime) {
  struct Case {
    float frameTime;
    size_t pressFrame;
  };
  for (Case c : {Case{1 / 60.f, 15}, Case{0.05f, 5}, Case{0.1f, 3}}) {
    Engine local;
    auto& in = local.Get<Input>();
    auto* p = local.scene().CreateObject("probe")->AddComponent<Probe>();
    auto s = std::make_shared<ScriptedInput>();
    s->AtTime(0.25f).Tap({5, 5});
    in.AddSource(s);
    local.RunFrames(int(c.pressFrame) + 3, c.frameTime);
    auto it = std::find(p->mouse.begin(), p->mouse.end(), "DH");
    EXPECT_EQ(size_t(it - p->mouse.begin()), c.pressFrame) << c.frameTime;
    EXPECT_EQ(p->mouse[c.pressFrame + 1], "U");
  }
}

TEST_F(InputFixture, QueuedEventsWithinOneFrameAndSecondFingers) {
  // A click faster than a frame still shows its press and its release.
  input.queue().PointerDown({7, 7});
  input.queue().PointerUp({7, 7});
  engine.RunFrames(1);
  EXPECT_EQ(probe->mouse.back(), "DU");

  // The first finger drives the pointer; a second one neither moves nor releases it.
  input.queue().TouchDown(3, {10, 10});
  engine.RunFrames(1);
  input.queue().TouchDown(4, {50, 50});
  input.queue().TouchMove(4, {60, 60});
  engine.RunFrames(1);
  input.queue().TouchUp(4, {60, 60});
  engine.RunFrames(1);
  EXPECT_EQ(probe->mouse, (V{"DU", "DH", "H", "H"}));
  EXPECT_EQ(probe->x.back(), 10);
  EXPECT_EQ(probe->touch, (V{"0", "1B", "2S", "2S"}));

  // Mouse events make no touches unless asked.
  input.queue().TouchUp(3, {12, 10});
  input.queue().PointerDown({1, 1}, 1);
  engine.RunFrames(2);
  EXPECT_EQ(probe->touch.back(), "0");
  EXPECT_TRUE(Input::GetMouseButton(1));
  input.mouseAsTouch = true;
  input.queue().PointerDown({2, 2});
  engine.RunFrames(1);
  EXPECT_EQ(probe->touch.back(), "1B");
}

TEST(InputKeys, NamesResolveToKeys) {
  const std::pair<const char*, KeyCode> cases[] = {
      {"W", KeyCode::W},          {"w", KeyCode::W},           {"Escape", KeyCode::Escape},
      {"esc", KeyCode::Escape},   {"AC Back", KeyCode::Escape}, {"1", KeyCode::Alpha1},
      {"Alpha1", KeyCode::Alpha1}, {"F5", KeyCode::F5},         {"Left", KeyCode::LeftArrow},
      {"Space", KeyCode::Space},  {"Nope", KeyCode::None},     {"", KeyCode::None}};
  for (auto& [name, key] : cases) EXPECT_EQ(KeyFromName(name), key) << name;
  for (size_t k = 1; k < size_t(KeyCode::Count); ++k)
    EXPECT_EQ(KeyFromName(KeyName(KeyCode(k))), KeyCode(k)) << KeyName(KeyCode(k));
}


// A held arrow repeats in real time: the press, nothing until the delay, then one a
// tenth of a second; released, nothing more. The actions name their keys.
struct RepeatProbe : Component {
  std::vector<int> frames;
  int frame = 0;
  void Update() override {
    if (Input::GetActionRepeat(NavAction::Down)) frames.push_back(frame);
    ++frame;
  }
};

TEST_F(InputFixture, AHeldDirectionRepeatsAfterADelay) {
  auto* repeats = engine.scene().CreateObject("repeats")->AddComponent<RepeatProbe>();
  Script()->At(0).KeyDown("PadDown").At(60).KeyUp("PadDown");
  engine.RunFrames(80);
  const auto& f = repeats->frames;
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.front(), 0) << "the press";
  ASSERT_GE(f.size(), 2u);
  // 0.4 s are 24 frames of 1/60 s: not a frame before, at most one after (rounding).
  EXPECT_GE(f[1], 24);
  EXPECT_LE(f[1], 25);
  for (size_t i = 2; i < f.size(); ++i) EXPECT_NEAR(f[i] - f[i - 1], 6, 1) << "one a tenth of a second";
  EXPECT_LT(f.back(), 60) << "none after the release";
  EXPECT_GE(f.size(), 6u);
}

TEST(InputKeys, ActionsNameTheirKeys) {
  struct Case {
    std::vector<const char*> keys;
    NavAction action;
    bool pressed;
  };
  const Case cases[] = {{{"Space"}, NavAction::Select, true},       {{"Return"}, NavAction::Select, true},
                        {{"PadA"}, NavAction::Select, true},        {{"PadB"}, NavAction::Back, true},
                        {{"Escape"}, NavAction::Back, true},        {{"Tab"}, NavAction::Next, true},
                        {{"LeftShift", "Tab"}, NavAction::Next, false}, {{"LeftShift", "Tab"}, NavAction::Previous, true},
                        {{"PadStart"}, NavAction::Pause, true},     {{"W"}, NavAction::Up, false}};
  for (const Case& c : cases) {
    Engine engine;
    auto s = std::make_shared<ScriptedInput>();
    engine.Get<Input>().AddSource(s);
    for (const char* k : c.keys) s->KeyDown(k);
    engine.RunFrames(1);
    EXPECT_EQ(Input::GetActionDown(c.action), c.pressed) << c.keys.back() << " action " << int(c.action);
  }
}

}  // namespace
