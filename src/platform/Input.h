#pragma once
// Pointer, touch and keyboard input, sampled once per frame (the engine's input point,
// after the fixed steps and before Update).
//
// Events come from InputSource objects: the window backend feeds a QueuedInput with what
// the platform reports, headless runs and tests play a ScriptedInput. Every frame the
// Input module drains its sources in order and applies their events; "down" and "up"
// answers then hold for exactly that frame, "held" from the frame of the press up to
// the frame before the release.
//
// Positions are screen pixels with the origin at the bottom-left corner and y growing
// upwards (as a camera's screen-to-world conversion expects); a backend whose y grows
// downwards converts with Input::FromTopLeft.
//
// A touch also drives mouse button 0 and the pointer position (the first finger down),
// so code written against the mouse works on touch screens and with scripted input.
// Mouse events make touches only when mouseAsTouch is set.
#include "platform/Engine.h"
#include "platform/Math.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class KeyCode : uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Escape, Return, Space, Backspace, Tab, Delete,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Equals, Comma, Period, Slash,
  Home,
  // A game controller's buttons (the window backend reads them through SDL's game
  // controller layer; the left stick pushed far enough is the d-pad).
  PadUp, PadDown, PadLeft, PadRight, PadA, PadB, PadX, PadY, PadStart, PadBack, PadLeftShoulder, PadRightShoulder,
  Count
};

// "W", "w", "Escape", "Return", "Space", "Alpha1" or "1", "F5", "LeftArrow" or "Left", ...;
// "AC Back" (a phone's back button) is Escape; controller buttons are "PadA", "PadUp", ...
// KeyCode::None when the name is unknown.
KeyCode KeyFromName(std::string_view name);
std::string_view KeyName(KeyCode key);

// What keys and controller buttons mean to the game's screens and field, the same
// everywhere: Up/Down/Left/Right are the arrows and the d-pad (or stick), Select is
// Space, Return and A, Back is Escape (also a phone's back button), B and the controller's
// Back, Next and Previous are Tab and Shift+Tab or the shoulder buttons, Pause is the
// controller's Start.
enum class NavAction : uint8_t { Up, Down, Left, Right, Select, Back, Next, Previous, Pause };

struct InputEvent {
  enum class Type : uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };
  Type type = Type::PointerMove;
  Vector2 position{};     // pointer events, screen pixels
  int button = 0;         // mouse button (0 primary, 1 secondary, 2 middle)
  int finger = 0;         // touch id
  bool touch = false;     // a finger rather than the mouse
  KeyCode key = KeyCode::None;
};

struct InputClock {
  uint64_t frame = 0;     // engine frame count
  double time = 0;        // game time (scaled) of the frame
};

// Something that reports input events; polled once per frame by the Input module.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that belong to this frame.
  virtual void Poll(const InputClock& clock, std::vector<InputEvent>& out) = 0;
};

// Events pushed as they arrive (by the window backend) and handed out at the next poll.
class QueuedInput : public InputSource {
 public:
  void PointerDown(Vector2 pos, int button = 0);
  void PointerMove(Vector2 pos);
  void PointerUp(Vector2 pos, int button = 0);
  void TouchDown(int finger, Vector2 pos);
  void TouchMove(int finger, Vector2 pos);
  void TouchUp(int finger, Vector2 pos);
  // Unknown key names are logged and dropped.
  void KeyDown(std::string_view name);
  void KeyUp(std::string_view name);
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  void Push(const InputEvent& e) { pending_.push_back(e); }

  void Poll(const InputClock& clock, std::vector<InputEvent>& out) override;

 private:
  std::vector<InputEvent> pending_;
};

// A script of timed actions for headless runs and tests, played frame by frame.
//
// Actions run in the order they were added. A wait holds everything after it back until
// it is over; all actions between two waits happen in the same frame. Frames and times
// count from the first frame the script is polled in (frame 0, time 0), so
//   script.At(3).Press(p).At(5).Release();
// presses in the script's fourth frame and releases two frames later.
// By default the pointer acts as finger 0 (which also drives mouse button 0).
class ScriptedInput : public InputSource {
 public:
  explicit ScriptedInput(bool asTouch = true) : asTouch_(asTouch) {}

  ScriptedInput& At(int frame);              // wait until script frame `frame`
  ScriptedInput& AtTime(float seconds);      // wait until `seconds` of game time into the script
  ScriptedInput& Wait(int frames);           // wait this many frames
  ScriptedInput& WaitSeconds(float seconds);

  ScriptedInput& Press(Vector2 pos, int button = 0);
  ScriptedInput& MoveTo(Vector2 pos);
  ScriptedInput& Release(int button = 0);    // where the pointer is
  // Press, then up one frame later.
  ScriptedInput& Tap(Vector2 pos, int button = 0);
  // Down at `from` in this frame; over the next `frames` frames the pointer moves in even
  // steps, reaching `to` in the last of them; up at `to` in the frame after that.
  ScriptedInput& Drag(Vector2 from, Vector2 to, int frames, bool release = true);
  ScriptedInput& KeyDown(std::string_view name);
  ScriptedInput& KeyUp(std::string_view name);
  // Down, then up one frame later.
  ScriptedInput& KeyTap(std::string_view name);

  bool finished() const { return steps_.empty(); }
  size_t pendingSteps() const { return steps_.size(); }
  int framesPolled() const { return polled_; }

  void Poll(const InputClock& clock, std::vector<InputEvent>& out) override;

 private:
  struct Step {
    enum class Kind : uint8_t { Event, UntilFrame, UntilTime, Frames, Seconds } kind = Kind::Event;
    InputEvent event;       // Event; a Release takes the position current when it plays
    bool atPointer = false;
    double amount = 0;      // frame number, time, frame count or seconds
    bool armed = false;     // relative waits: started
    double from = 0;        // relative waits: frame or time they started at
  };
  ScriptedInput& Add(Step s);
  ScriptedInput& Pointer(InputEvent::Type t, Vector2 pos, int button, bool atPointer);

  std::deque<Step> steps_;
  bool asTouch_;
  bool started_ = false;
  int polled_ = 0;
  double startTime_ = 0;
  Vector2 pointer_{};
};

struct Touch {
  enum class Phase : uint8_t { Began, Moved, Stationary, Ended, Canceled };
  int fingerId = 0;
  Vector2 position{};
  Vector2 deltaPosition{};   // since the last frame
  Phase phase = Phase::Began;
};

class Input : public EngineModule {
 public:
  static constexpr int kMouseButtons = 3;

  Input();
  ~Input() override;

  // The current engine's input (made on first use).
  static Input& Instance() { return Engine::Current().Get<Input>(); }

  // ---- Reading (for the frame being played) ----
  static Vector2 mousePosition();
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static int touchCount();
  static Touch GetTouch(int index);            // index < touchCount()
  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // By name; an unknown name is never pressed.
  static bool GetKeyDown(std::string_view name);
  static bool GetKey(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool anyKey();                        // any key or mouse button held
  static bool anyKeyDown();
  static bool anyKeyUp();                      // any key or mouse button released this frame
  // A navigation action pressed this frame (see NavAction), or released this frame.
  static bool GetActionDown(NavAction action);
  static bool GetActionUp(NavAction action);
  // Pressed this frame, or held long enough to repeat: after kRepeatDelay seconds of
  // real time held, once every kRepeatInterval (a held arrow walks on).
  static constexpr double kRepeatDelay = 0.4, kRepeatInterval = 0.1;
  static bool GetKeyRepeat(KeyCode key);
  static bool GetActionRepeat(NavAction action);

  // ---- Screen ----
  static Vector2Int screenSize();
  static void SetScreenSize(int width, int height);
  // From a backend's top-left, y-down pixel position to ours.
  static Vector2 FromTopLeft(Vector2 pixel);

  // ---- Sources ----
  // The queue a window backend pushes into; always polled first.
  QueuedInput& queue() { return queue_; }
  void AddSource(std::shared_ptr<InputSource> source);
  void RemoveSource(const InputSource* source);
  void ClearSources();
  bool mouseAsTouch = false;

  // Applies one event now (the module does this for every polled event).
  void Apply(const InputEvent& e);
  void OnInput() override;

 private:
  void BeginFrame();
  Touch* FindTouch(int finger);

  QueuedInput queue_;
  std::vector<std::shared_ptr<InputSource>> sources_;
  std::vector<InputEvent> events_;
  Vector2 mouse_{};
  std::array<bool, kMouseButtons> held_{}, down_{}, up_{};
  std::array<bool, size_t(KeyCode::Count)> keyHeld_{}, keyDown_{}, keyUp_{};
  std::array<double, size_t(KeyCode::Count)> keySince_{};  // when each held key went down
  double now_ = 0, before_ = 0;                            // real time of this and the last frame
  std::vector<Touch> touches_;
  int mouseFinger_ = -1;        // the finger that drives mouse button 0
  Vector2Int screen_{1080, 1920};
};

}  // namespace platform
