// The window loop driven by scripted SDL events: input reaching the engine's Input frame
// by frame, pausing on focus loss and in the background, storing, quitting, fixed frame
// time and screenshots taken from a per-frame hook.
#include "SdlTestSupport.h"

#include "platform/Input.h"
#include "platform/sdl/SdlApp.h"

#include <functional>
#include <map>
#include <vector>

using namespace sdltest;
using platform::sdl::LoopFrame;
using platform::sdl::LoopOptions;
using platform::sdl::SdlApp;

namespace {

// What Input said in each frame's Update.
struct Seen {
  bool down = false, held = false, up = false;
  Vector2 mouse;
  int touches = 0;
  bool keyDown = false, key = false, keyUp = false, escape = false;
};

// One entry is added for each Update, so the index counts engine steps. It equals the loop's frame
// index only while nothing is paused.
class InputProbe : public Component {
 public:
  std::vector<Seen> frames;
  void Update() override {
    Seen s;
    s.down = Input::GetMouseButtonDown(0);
    s.held = Input::GetMouseButton(0);
    s.up = Input::GetMouseButtonUp(0);
    s.mouse = Input::mousePosition();
    s.touches = Input::touchCount();
    s.keyDown = Input::GetKeyDown(KeyCode::A);
    s.key = Input::GetKey(KeyCode::A);
    s.keyUp = Input::GetKeyUp(KeyCode::A);
    s.escape = Input::GetKeyDown(KeyCode::Escape);
    frames.push_back(s);
  }
};

// Moves its object right by 0.1 a frame.
class Mover : public Component {
 public:
  void Update() override { transform().Translate({0.1f, 0, 0}); }
};

// SDL_Event is a union, so motion and button events must fill different members. Setting which to
// SDL_TOUCH_MOUSEID marks an event that SDL derived from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  }
  return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1 with y going down, not as
// pixels.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

SDL_Event Plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// A test fills script, builds an SdlApp from Scripted and runs it. The events go through SDL's
// real queue into Input, and the probe records what each Update saw, for checking after Run.
struct LoopTest : SdlScene {
  // Events to push before the frame with that index.
  std::map<int, std::vector<SDL_Event>> script;
  InputProbe* probe = nullptr;

  void SetUp() override {
    SdlScene::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // next line could use an engine that was never made.
    if (HasFatalFailure()) return;
    probe = engine->scene().CreateObject("probe")->AddComponent<InputProbe>();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // what the window said when it opened
  }

  // The options give a run that does not depend on the clock: a set number of frames, a fixed time
  // step and no waiting. The hook keeps a pointer to the fixture, so the options must not outlive
  // it.
  LoopOptions Scripted(int frames) {
    LoopOptions o;
    o.frameLimit = frames;
    o.fixedFrameTime = true;
    o.pace = false;
    o.atlas = &TestAtlas();
    o.beforeFrame = [this](LoopFrame& f) {
      auto it = script.find(f.index);
      if (it == script.end()) return;
      // The event is a copy because SDL_PushEvent wants a non-const pointer. SDL copies it into
      // the queue, so the local may go away at once.
      for (SDL_Event e : it->second) SDL_PushEvent(&e);
    };
    return o;
  }
};

TEST_F(LoopTest, MouseEventsReachInputAsDownHeldAndUp) {
  // The button goes down in frame 0 and up in frame 3. Frame 2 has no events at all and shows that
  // the held state lasts by itself.
  script[0] = {Mouse(SDL_MOUSEMOTION, 50, 100), Mouse(SDL_MOUSEBUTTONDOWN, 50, 100)};
  script[1] = {Mouse(SDL_MOUSEMOTION, 60, 110)};
  script[3] = {Mouse(SDL_MOUSEBUTTONUP, 60, 110)};
  script[4] = {Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)};  // made up from a finger
  SdlApp app(*engine, *window, Scripted(6));
  EXPECT_EQ(app.Run(), 6);

  const auto& f = probe->frames;
  ASSERT_EQ(f.size(), 6u);
  // The frame of the press reports both down and held, while the frame of the release reports up
  // and no longer held.
  EXPECT_TRUE(f[0].down && f[0].held && !f[0].up);
  EXPECT_TRUE(!f[1].down && f[1].held);
  EXPECT_TRUE(f[2].held);
  EXPECT_TRUE(f[3].up && !f[3].held);
  EXPECT_TRUE(!f[4].down && !f[4].held && !f[5].held);
  // Screen pixels from the bottom-left, y up.
  EXPECT_FLOAT_EQ(f[0].mouse.x, 50);
  // SDL counts y from the top and Input from the bottom, so a press at y = 100 is read as kH -
  // 100.
  EXPECT_FLOAT_EQ(f[0].mouse.y, float(kH - 100));
  EXPECT_FLOAT_EQ(f[1].mouse.x, 60);
  EXPECT_FLOAT_EQ(f[1].mouse.y, float(kH - 110));
  EXPECT_EQ(Input::screenSize().x, kW);
  EXPECT_EQ(Input::screenSize().y, kH);
  EXPECT_EQ(Camera::screenWidth(), kW);
  EXPECT_EQ(Camera::screenHeight(), kH);
}

TEST_F(LoopTest, FingersAreScaledToTheWindowAndDriveTheMouse) {
  script[0] = {Finger(SDL_FINGERDOWN, 0.25f, 0.25f)};
  script[1] = {Finger(SDL_FINGERMOTION, 0.5f, 0.75f)};
  script[2] = {Finger(SDL_FINGERUP, 0.5f, 0.75f)};
  SdlApp app(*engine, *window, Scripted(4));
  app.Run();
  const auto& f = probe->frames;
  ASSERT_EQ(f.size(), 4u);
  EXPECT_TRUE(f[0].down && f[0].touches == 1);
  EXPECT_FLOAT_EQ(f[0].mouse.x, 0.25f * kW);
  // The finger is a quarter of the way down the window, which is three quarters of the way up in
  // Input's coordinates.
  EXPECT_FLOAT_EQ(f[0].mouse.y, 0.75f * kH);
  EXPECT_TRUE(f[1].held);
  EXPECT_FLOAT_EQ(f[1].mouse.x, 0.5f * kW);
  EXPECT_FLOAT_EQ(f[1].mouse.y, 0.25f * kH);
  EXPECT_TRUE(f[2].up && !f[2].held);
  EXPECT_EQ(f[3].touches, 0);
}

TEST_F(LoopTest, KeysArePressedOnceWhateverTheRepeats) {
  script[0] = {Key(SDL_KEYDOWN, SDLK_a)};
  // The repeated key event must not count as a second press: in frame 1 the key is held but not
  // newly down.
  script[1] = {Key(SDL_KEYDOWN, SDLK_a, true), Key(SDL_KEYDOWN, SDLK_AC_BACK)};
  script[2] = {Key(SDL_KEYUP, SDLK_a)};
  SdlApp app(*engine, *window, Scripted(3));
  app.Run();
  const auto& f = probe->frames;
  ASSERT_EQ(f.size(), 3u);
  EXPECT_TRUE(f[0].keyDown && f[0].key);
  EXPECT_TRUE(!f[1].keyDown && f[1].key && f[1].escape);  // the back button is Escape
  EXPECT_TRUE(f[2].keyUp && !f[2].key);
}

TEST_F(LoopTest, FocusLossPausesStoresAndLetsGoOfWhatIsHeld) {
  int stores = 0;
  script[0] = {Mouse(SDL_MOUSEBUTTONDOWN, 20, 20)};
  // The loss is sent twice, yet it may store only once. The same goes for the pair of background
  // events in frame 7.
  script[2] = {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_LOST)};
  script[5] = {Window(SDL_WINDOWEVENT_FOCUS_GAINED)};
  script[7] = {Plain(SDL_APP_WILLENTERBACKGROUND), Plain(SDL_APP_DIDENTERBACKGROUND)};
  // This event alone does not resume. Frame 9 is still paused, and stepping starts again with the
  // DIDENTERFOREGROUND event in frame 10.
  script[9] = {Plain(SDL_APP_WILLENTERFOREGROUND)};
  script[10] = {Plain(SDL_APP_DIDENTERFOREGROUND)};
  LoopOptions o = Scripted(12);
  o.onStore = [&] { ++stores; };
  std::vector<bool> paused;
  // This hook also runs in paused frames, which is why the list has 12 entries although the engine
  // steps only 6 times.
  o.afterDraw = [&](LoopFrame& f) { paused.push_back(f.paused); };
  SdlApp app(*engine, *window, o);
  EXPECT_EQ(app.Run(), 12);

  // Stepped: frames 0-1, 5-6 and 10-11.
  EXPECT_EQ(engine->time().frameCount, 6u);
  // Time stands still during the pauses: only the six stepped frames add 1/60 of a second each.
  EXPECT_NEAR(engine->time().time, 6 / 60.0, 1e-6);
  EXPECT_EQ(paused, (std::vector<bool>{false, false, true, true, true, false, false, true, true, true, false, false}));
  EXPECT_EQ(stores, 2);  // focus lost (once, however often it is said) and going to the background
  // The button held when focus went is up in the first frame after it came back.
  const auto& f = probe->frames;
  // The probe skips the paused frames, so f[2] is loop frame 5, the first one after the focus came
  // back.
  ASSERT_EQ(f.size(), 6u);
  EXPECT_TRUE(f[1].held);
  EXPECT_TRUE(f[2].up && !f[2].held);
}

TEST_F(LoopTest, QuitEndsTheLoopAfterStoring) {
  int stores = 0;
  script[3] = {Plain(SDL_QUIT)};
  LoopOptions o = Scripted(100);
  o.onStore = [&] { ++stores; };
  SdlApp app(*engine, *window, o);
  // The quit event arrives ahead of frame 3, so frames 0, 1 and 2 are the whole run. Frame 3 is
  // neither stepped nor counted, and the limit of 100 is never reached.
  EXPECT_EQ(app.Run(), 3);
  EXPECT_TRUE(app.quitting());
  EXPECT_EQ(stores, 1);
  EXPECT_EQ(engine->time().frameCount, 3u);
}

TEST_F(LoopTest, FixedFrameTimeStepsExactlyAndScreenshotsComeFromTheHook) {
  SpriteRenderer* moving = AddSprite("white", {-0.9f, 0, 0}, {1, 0.5f, 0, 1}, {0.2f, 0.2f});
  moving->gameObject().AddComponent<Mover>();
  LoopOptions o = Scripted(10);
  o.pace = true;  // paced, yet the engine still sees exactly 1/60 a frame
  Pixels at5;
  o.afterDraw = [&](LoopFrame& f) {
    // Index 4 is the fifth frame. The square has then moved five times by 0.1, from -0.9 to -0.4.
    if (f.index != 4) return;
    sdl::ReadPixels(f.app.window().renderer(), at5);
    sdl::SaveScreenshot(f.app.window().renderer(), (OutputDir() / "loop_frame5.png").string());
  };
  SdlApp app(*engine, *window, o);
  EXPECT_EQ(app.Run(), 10);
  EXPECT_EQ(engine->time().frameCount, 10u);
  EXPECT_NEAR(engine->time().time, 10 / 60.0, 1e-6);
  // After five updates the square is at x = -0.4.
  ASSERT_FALSE(at5.empty());
  EXPECT_TRUE(Near(at5.At(P(-0.4f, 0).x, P(-0.4f, 0).y), 255, 128, 0));
  EXPECT_TRUE(Near(at5.At(P(-0.9f, 0).x, P(-0.9f, 0).y), 0, 0, 0));
  // This is where the square ends up after all ten updates (-0.9 + 10 * 0.1). Black here proves
  // that the pixels were taken in the middle of the run and not at its end.
  EXPECT_TRUE(Near(at5.At(P(0.1f, 0).x, P(0.1f, 0).y), 0, 0, 0));
}

TEST_F(LoopTest, AResizedWindowUpdatesInputAndCamera) {
  LoopOptions o = Scripted(3);
  // This takes the place of the hook that Scripted installed, so script would have no effect in
  // this test.
  o.beforeFrame = [&](LoopFrame& f) {
    if (f.index != 1) return;
    SDL_SetWindowSize(f.app.window().window(), 300, 500);
    // The event is pushed by hand with the new size, so the loop gets one whether or not the video
    // driver reports the change.
    SDL_Event e = Window(SDL_WINDOWEVENT_SIZE_CHANGED);
    e.window.data1 = 300;
    e.window.data2 = 500;
    SDL_PushEvent(&e);
  };
  SdlApp app(*engine, *window, o);
  app.Run();
  int w = 0, h = 0;
  window->DrawableSize(w, h);
  EXPECT_EQ(w, 300);
  // The expected size is the one read back from the window's drawable, because that is the area
  // being drawn to.
  EXPECT_EQ(Camera::screenWidth(), w);
  EXPECT_EQ(Camera::screenHeight(), h);
  EXPECT_EQ(Input::screenSize().x, w);
  EXPECT_EQ(Input::screenSize().y, h);
}

}  // namespace

// A controller through SDL's own game controller layer: a virtual joystick SDL maps as a
// controller. Its buttons become the Pad keys, its stick the d-pad (pressed from the press
// threshold on, held until it comes back under the release one), and unplugging it lets go.
class PadProbe : public Component {
 public:
  struct Seen {
    bool aDown = false, select = false, bHeld = false, downHeld = false, downUp = false, rightHeld = false;
  };
  std::vector<Seen> frames;
  void Update() override {
    // The values fill Seen by position, so their order has to match the order of its fields. All
    // are bools, and a swap would compile without a word.
    frames.push_back({Input::GetKeyDown(KeyCode::PadA), Input::GetActionDown(NavAction::Select),
                      Input::GetKey(KeyCode::PadB), Input::GetKey(KeyCode::PadDown),
                      Input::GetKeyUp(KeyCode::PadDown), Input::GetKey(KeyCode::PadRight)});
  }
};

TEST_F(LoopTest, AControllerPlaysThroughSdlsControllerLayer) {
  auto* pad = engine->scene().CreateObject("pad")->AddComponent<PadProbe>();
  // The test's window never has the keyboard focus, without which SDL drops a
  // controller's events.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  LoopOptions o = Scripted(10);
  SdlApp app(*engine, *window, o);  // opens the controller layer
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // With SDL's full number of axes and buttons, the SDL_CONTROLLER constants below can be used
  // directly as indices on the virtual joystick.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  // This handle is needed to set the virtual buttons and axes. It belongs to the test and is
  // closed after the run, even though the device is detached during frame 7.
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  ASSERT_NE(joy, nullptr) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index)) << "SDL maps the virtual joystick as a controller";
  // The thresholds are narrowed to Sint16, the type of an SDL axis value. Positive values on the
  // left stick's y axis mean down.
  const Sint16 kPress = Sint16(platform::sdl::kStickPress), kRelease = Sint16(platform::sdl::kStickRelease);
  // The stick goes through both thresholds: one short of press (still up), at press (down), at
  // release (still down), one under release (up). The gap between them keeps a wavering stick from
  // pressing again and again.
  std::map<int, std::function<void()>> at = {
      {1, [&] { SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1); }},
      {2, [&] {
         SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
         SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_B, 1);
         SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, Sint16(kPress - 1));  // not yet
       }},
      {3, [&] { SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, kPress); }},
      {4, [&] { SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, kRelease); }},
      {5, [&] { SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, Sint16(kRelease - 1)); }},
      {6, [&] { SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1); }},
      {7, [&] { SDL_JoystickDetachVirtual(index); }},
  };
  // The hook is set through app.options() because its actions need joy and index, which exist only
  // after the app has opened the controller layer. It has to be in place before Run.
  app.options().beforeFrame = [&](LoopFrame& f) {
    if (auto it = at.find(f.index); it != at.end()) it->second();
  };
  app.Run();
  SDL_JoystickClose(joy);
  const auto& f = pad->frames;
  ASSERT_EQ(f.size(), 10u);
  EXPECT_EQ(app.input().controllers(), 0u) << "unplugged";
  EXPECT_TRUE(f[1].aDown && f[1].select) << "A is Select";
  EXPECT_FALSE(f[2].aDown);
  EXPECT_TRUE(f[2].bHeld);
  EXPECT_FALSE(f[2].downHeld) << "the stick just short of the press threshold";
  EXPECT_TRUE(f[3].downHeld) << "at the threshold";
  EXPECT_TRUE(f[4].downHeld) << "back to the release threshold it stays down";
  EXPECT_TRUE(f[5].downUp && !f[5].downHeld) << "under it, it lets go";
  EXPECT_TRUE(f[6].rightHeld);
  // The script never releases B or the d-pad's right button, so only the detaching in frame 7 can
  // have cleared them.
  EXPECT_FALSE(f[8].rightHeld || f[8].bHeld) << "unplugging let go of what it held";
}
