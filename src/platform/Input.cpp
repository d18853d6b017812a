/*
 * Collects pointer, touch and key events and turns them into button, key and touch state that game
 * code reads through static calls. Input::OnInput runs the frame: it clears the one-frame flags,
 * takes the time, polls the queue and then the added sources into one list, and passes that list
 * through Apply in order. QueuedInput hands over what was pushed since its last poll, while
 * ScriptedInput plays a list of steps in which a wait holds back what follows. The queries look up
 * the current engine's Input on each call and read the arrays Apply filled; actions and repeats
 * are worked out from those same arrays.
 */
#include "platform/Input.h"

#include "platform/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform {

// ---- Key names ---------------------------------------------------------------------------

namespace {
constexpr size_t kKeys = size_t(KeyCode::Count);

// Key names indexed by KeyCode, built once on the first call. KeyName hands out views into them,
// so the table must stay static and unchanged. The three loops count on A to Z, Alpha0 to Alpha9
// and F1 to F12 each being an unbroken run in the enum: the F loop with i = 4 writes "F5" at F1 +
// 4. A key added to the enum without an entry here keeps an empty name, which KeyFromName can't
// match.
const std::array<std::string, kKeys>& Names() {
  static const std::array<std::string, kKeys> names = [] {
    std::array<std::string, kKeys> n;
    n[size_t(KeyCode::None)] = "None";
    for (int i = 0; i < 26; ++i) n[size_t(KeyCode::A) + size_t(i)] = std::string(1, char('A' + i));
    for (int i = 0; i < 10; ++i) n[size_t(KeyCode::Alpha0) + size_t(i)] = "Alpha" + std::to_string(i);
    for (int i = 0; i < 12; ++i) n[size_t(KeyCode::F1) + size_t(i)] = "F" + std::to_string(i + 1);
    const std::pair<KeyCode, const char*> rest[] = {
        {KeyCode::Escape, "Escape"},       {KeyCode::Return, "Return"},         {KeyCode::Space, "Space"},
        {KeyCode::Backspace, "Backspace"}, {KeyCode::Tab, "Tab"},               {KeyCode::Delete, "Delete"},
        {KeyCode::UpArrow, "UpArrow"},     {KeyCode::DownArrow, "DownArrow"},   {KeyCode::LeftArrow, "LeftArrow"},
        {KeyCode::RightArrow, "RightArrow"}, {KeyCode::LeftShift, "LeftShift"}, {KeyCode::RightShift, "RightShift"},
        {KeyCode::LeftControl, "LeftControl"}, {KeyCode::RightControl, "RightControl"},
        {KeyCode::LeftAlt, "LeftAlt"},     {KeyCode::RightAlt, "RightAlt"},     {KeyCode::Minus, "Minus"},
        {KeyCode::Equals, "Equals"},       {KeyCode::Comma, "Comma"},           {KeyCode::Period, "Period"},
        {KeyCode::Slash, "Slash"},         {KeyCode::Home, "Home"},             {KeyCode::PadUp, "PadUp"},
        {KeyCode::PadDown, "PadDown"},     {KeyCode::PadLeft, "PadLeft"},       {KeyCode::PadRight, "PadRight"},
        {KeyCode::PadA, "PadA"},           {KeyCode::PadB, "PadB"},             {KeyCode::PadX, "PadX"},
        {KeyCode::PadY, "PadY"},           {KeyCode::PadStart, "PadStart"},     {KeyCode::PadBack, "PadBack"},
        {KeyCode::PadLeftShoulder, "PadLeftShoulder"}, {KeyCode::PadRightShoulder, "PadRightShoulder"}};
    for (auto& [k, s] : rest) n[size_t(k)] = s;
    return n;
  }();
  return names;
}

bool SameName(std::string_view a, std::string_view b) {
  // Sizes go first because std::equal reads b as far as a reaches. The casts are needed since
  // tolower takes values of an unsigned char, and a plain char above 127 may be negative.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

KeyCode KeyFromName(std::string_view name) {
  if (name.empty()) return KeyCode::None;
  // A lone digit means the number row: "7" gives Alpha0 + 7, which is Alpha7. The table holds only
  // the long form "Alpha7", so the short one has to be settled here.
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
    return KeyCode(size_t(KeyCode::Alpha0) + size_t(name[0] - '0'));
  const auto& names = Names();
  // Starts at 1 to leave out None. Table names win over the aliases below, and both ignore case.
  for (size_t i = 1; i < kKeys; ++i)
    if (SameName(names[i], name)) return KeyCode(i);
  // The names window backends tend to report.
  const std::pair<const char*, KeyCode> aliases[] = {
      {"Esc", KeyCode::Escape},   {"AC Back", KeyCode::Escape}, {"Enter", KeyCode::Return},
      {"Up", KeyCode::UpArrow},   {"Down", KeyCode::DownArrow}, {"Left", KeyCode::LeftArrow},
      {"Right", KeyCode::RightArrow}, {"Left Shift", KeyCode::LeftShift}, {"Right Shift", KeyCode::RightShift},
      {"Left Ctrl", KeyCode::LeftControl}, {"Right Ctrl", KeyCode::RightControl},
      {"Left Alt", KeyCode::LeftAlt}, {"Right Alt", KeyCode::RightAlt}, {"-", KeyCode::Minus},
      {"=", KeyCode::Equals},     {",", KeyCode::Comma},        {".", KeyCode::Period}, {"/", KeyCode::Slash}};
  for (auto& [s, k] : aliases)
    if (SameName(s, name)) return k;
  return KeyCode::None;
}

std::string_view KeyName(KeyCode key) {
  // A value at or past Count would index outside the table, so it reads as "None".
  size_t i = size_t(key);
  return i < kKeys ? std::string_view(Names()[i]) : std::string_view("None");
}

// ---- QueuedInput -------------------------------------------------------------------------

namespace {
InputEvent PointerEvent(InputEvent::Type t, Vector2 pos, int button, int finger, bool touch) {
  InputEvent e;
  e.type = t;
  e.position = pos;
  e.button = button;
  e.finger = finger;
  e.touch = touch;
  return e;
}

InputEvent KeyEvent(InputEvent::Type t, KeyCode k) {
  InputEvent e;
  e.type = t;
  e.key = k;
  return e;
}

// Looks a name up and logs it when the result is None. The literal name "None" is therefore logged
// as unknown too.
KeyCode CheckedKey(std::string_view name) {
  KeyCode k = KeyFromName(name);
  if (k == KeyCode::None) Log::Warn("input: unknown key name '{}'", name);
  return k;
}
}  // namespace

void QueuedInput::PointerDown(Vector2 pos, int button) { Push(PointerEvent(InputEvent::Type::PointerDown, pos, button, 0, false)); }
// A move carries button 0, which is what lets Apply count it as a touch when mouseAsTouch is set.
void QueuedInput::PointerMove(Vector2 pos) { Push(PointerEvent(InputEvent::Type::PointerMove, pos, 0, 0, false)); }
void QueuedInput::PointerUp(Vector2 pos, int button) { Push(PointerEvent(InputEvent::Type::PointerUp, pos, button, 0, false)); }
void QueuedInput::TouchDown(int finger, Vector2 pos) { Push(PointerEvent(InputEvent::Type::PointerDown, pos, 0, finger, true)); }
void QueuedInput::TouchMove(int finger, Vector2 pos) { Push(PointerEvent(InputEvent::Type::PointerMove, pos, 0, finger, true)); }
void QueuedInput::TouchUp(int finger, Vector2 pos) { Push(PointerEvent(InputEvent::Type::PointerUp, pos, 0, finger, true)); }
// None is dropped here, so the overloads that take a name can pass on the result of CheckedKey as
// it is.
void QueuedInput::KeyDown(KeyCode key) { if (key != KeyCode::None) Push(KeyEvent(InputEvent::Type::KeyDown, key)); }
void QueuedInput::KeyUp(KeyCode key) { if (key != KeyCode::None) Push(KeyEvent(InputEvent::Type::KeyUp, key)); }
void QueuedInput::KeyDown(std::string_view name) { KeyDown(CheckedKey(name)); }
void QueuedInput::KeyUp(std::string_view name) { KeyUp(CheckedKey(name)); }

// Appends in arrival order and then empties the queue, so each event is handed out once; one
// pushed later waits for the next poll. The clock plays no part.
void QueuedInput::Poll(const InputClock&, std::vector<InputEvent>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

// ---- ScriptedInput -----------------------------------------------------------------------

ScriptedInput& ScriptedInput::Add(Step s) {
  steps_.push_back(s);
  return *this;
}

// The frame counts from the script's first poll, not from the step before: At(3).At(5) goes on in
// frame 5, not 8. A frame already reached holds nothing back.
ScriptedInput& ScriptedInput::At(int frame) {
  Step s;
  s.kind = Step::Kind::UntilFrame;
  s.amount = frame;
  return Add(s);
}

ScriptedInput& ScriptedInput::AtTime(float seconds) {
  Step s;
  s.kind = Step::Kind::UntilTime;
  s.amount = seconds;
  return Add(s);
}

// Counts from the frame in which playback reaches this step, not from when it was added. An amount
// of 0 or less is over at once.
ScriptedInput& ScriptedInput::Wait(int frames) {
  Step s;
  s.kind = Step::Kind::Frames;
  s.amount = frames;
  return Add(s);
}

ScriptedInput& ScriptedInput::WaitSeconds(float seconds) {
  Step s;
  s.kind = Step::Kind::Seconds;
  s.amount = seconds;
  return Add(s);
}

ScriptedInput& ScriptedInput::Pointer(InputEvent::Type t, Vector2 pos, int button, bool atPointer) {
  // A finger has no secondary button: those presses stay mouse presses.
  const bool touch = asTouch_ && button == 0;
  Step s;
  s.event = PointerEvent(t, pos, button, 0, touch);
  s.atPointer = atPointer;
  return Add(s);
}

ScriptedInput& ScriptedInput::Press(Vector2 pos, int button) { return Pointer(InputEvent::Type::PointerDown, pos, button, false); }
ScriptedInput& ScriptedInput::MoveTo(Vector2 pos) { return Pointer(InputEvent::Type::PointerMove, pos, 0, false); }
// The empty position is never used: atPointer is true, so Poll puts in the place of the last
// pointer event played.
ScriptedInput& ScriptedInput::Release(int button) { return Pointer(InputEvent::Type::PointerUp, {}, button, true); }

// The wait puts press and release in different frames, so the button reads as held in the frame of
// the press. Both in one frame would set down and up but leave held false.
ScriptedInput& ScriptedInput::Tap(Vector2 pos, int button) { return Press(pos, button).Wait(1).Release(button); }

// Each move gets its own one-frame wait. From x = 0 to x = 8 in 4 frames, the press plays in frame
// n, the moves to 2, 4, 6 and 8 in frames n+1 to n+4, and the release in n+5. With 0 frames or
// fewer the loop adds nothing, so the jump to the end is added on its own and plays in the frame
// of the press.
ScriptedInput& ScriptedInput::Drag(Vector2 from, Vector2 to, int frames, bool release) {
  Press(from);
  if (frames <= 0) MoveTo(to);
  for (int i = 1; i <= frames; ++i) Wait(1).MoveTo(Vector2::Lerp(from, to, float(i) / float(frames)));
  if (release) Wait(1).Release();
  return *this;
}

ScriptedInput& ScriptedInput::KeyDown(std::string_view name) {
  KeyCode k = CheckedKey(name);
  if (k == KeyCode::None) return *this;
  Step s;
  s.event = KeyEvent(InputEvent::Type::KeyDown, k);
  return Add(s);
}

ScriptedInput& ScriptedInput::KeyUp(std::string_view name) {
  KeyCode k = CheckedKey(name);
  if (k == KeyCode::None) return *this;
  Step s;
  s.event = KeyEvent(InputEvent::Type::KeyUp, k);
  return Add(s);
}

ScriptedInput& ScriptedInput::KeyTap(std::string_view name) {
  // Checked before anything is added: otherwise an unknown name would be logged twice and leave a
  // stray one-frame wait in the script.
  if (CheckedKey(name) == KeyCode::None) return *this;
  return KeyDown(name).Wait(1).KeyUp(name);
}

// Plays steps from the front until it meets a wait that is not over; finished steps are removed,
// so that wait is the first thing the next poll looks at. Take Press, Wait(1), Release begun in
// frame 3: the press goes out, the wait starts at 3 and has 0 of 1 frames, so the poll ends. In
// frame 4 it has 1, and the release follows in the same poll.
void ScriptedInput::Poll(const InputClock& clock, std::vector<InputEvent>& out) {
  if (!started_) {
    started_ = true;
    startTime_ = clock.time;
  }
  // Taken before the increment, so the first poll is frame 0. The count goes by polls, not by
  // clock.frame.
  const double frame = polled_++;
  const double t = clock.time - startTime_;
  // A time that rounding leaves up to this much short of its target still counts as reached,
  // instead of costing another frame.
  constexpr double eps = 1e-9;
  while (!steps_.empty()) {
    Step& s = steps_.front();
    bool over = true;
    switch (s.kind) {
      case Step::Kind::Event: {
        InputEvent e = s.event;
        // Settled on playing, not on adding. Pointer events then update pointer_, so a release
        // after several moves lands where the last one went.
        if (s.atPointer) e.position = pointer_;
        if (e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::PointerMove ||
            e.type == InputEvent::Type::PointerUp)
          pointer_ = e.position;
        out.push_back(e);
        break;
      }
      case Step::Kind::UntilFrame: over = frame >= s.amount; break;
      case Step::Kind::UntilTime: over = t + eps >= s.amount; break;
      case Step::Kind::Frames:
      case Step::Kind::Seconds: {
        const double now = s.kind == Step::Kind::Frames ? frame : t;
        // A relative wait notes its start the first time it is reached. Waits in seconds end on a
        // frame and the next one counts from there: with frames 0.1 s apart, WaitSeconds(0.25)
        // ends at 0.3, and a following wait starts at 0.3.
        if (!s.armed) {
          s.armed = true;
          s.from = now;
        }
        over = now - s.from + eps >= s.amount;
        break;
      }
    }
    if (!over) return;
    steps_.pop_front();
  }
}

// ---- Input -------------------------------------------------------------------------------

namespace {
// Null when no engine is current. The queries then answer false, zero or an empty value, so they
// can be called before an engine exists.
Input* CurrentInput() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &e->Get<Input>() : nullptr;
}
bool ValidButton(int b) { return b >= 0 && b < Input::kMouseButtons; }
// Keeps None and anything from Count up away from the key arrays. This is also why an unknown
// name, which becomes None, reads as not pressed.
bool ValidKey(KeyCode k) { return k != KeyCode::None && size_t(k) < kKeys; }
}  // namespace

Input::Input() = default;
Input::~Input() = default;

Vector2 Input::mousePosition() {
  Input* in = CurrentInput();
  return in ? in->mouse_ : Vector2{};
}

// True for the one frame in which the button went down. If it was also released in that frame,
// this and GetMouseButtonUp are both true while GetMouseButton is false.
bool Input::GetMouseButtonDown(int b) {
  Input* in = CurrentInput();
  return in && ValidButton(b) && in->down_[size_t(b)];
}

bool Input::GetMouseButton(int b) {
  Input* in = CurrentInput();
  return in && ValidButton(b) && in->held_[size_t(b)];
}

bool Input::GetMouseButtonUp(int b) {
  Input* in = CurrentInput();
  return in && ValidButton(b) && in->up_[size_t(b)];
}

int Input::touchCount() {
  Input* in = CurrentInput();
  return in ? int(in->touches_.size()) : 0;
}

// Returns a copy. An index is good for the current frame only: BeginFrame drops ended touches and
// later ones move down, so follow a finger by fingerId. A touch that ended this frame is still
// listed.
Touch Input::GetTouch(int index) {
  Input* in = CurrentInput();
  if (!in || index < 0 || size_t(index) >= in->touches_.size()) {
    Log::Error("Input::GetTouch: index {} out of range", index);
    return {};
  }
  return in->touches_[size_t(index)];
}

bool Input::GetKeyDown(KeyCode k) {
  Input* in = CurrentInput();
  return in && ValidKey(k) && in->keyDown_[size_t(k)];
}

bool Input::GetKey(KeyCode k) {
  Input* in = CurrentInput();
  return in && ValidKey(k) && in->keyHeld_[size_t(k)];
}

bool Input::GetKeyUp(KeyCode k) {
  Input* in = CurrentInput();
  return in && ValidKey(k) && in->keyUp_[size_t(k)];
}

bool Input::GetKeyDown(std::string_view name) { return GetKeyDown(KeyFromName(name)); }
bool Input::GetKey(std::string_view name) { return GetKey(KeyFromName(name)); }
bool Input::GetKeyUp(std::string_view name) { return GetKeyUp(KeyFromName(name)); }

bool Input::anyKey() {
  Input* in = CurrentInput();
  if (!in) return false;
  auto any = [](const auto& a) { return std::find(a.begin(), a.end(), true) != a.end(); };
  // A finger counts here through the mouse button it drives; other fingers do not.
  return any(in->keyHeld_) || any(in->held_);
}

bool Input::anyKeyDown() {
  Input* in = CurrentInput();
  if (!in) return false;
  auto any = [](const auto& a) { return std::find(a.begin(), a.end(), true) != a.end(); };
  return any(in->keyDown_) || any(in->down_);
}

bool Input::anyKeyUp() {
  Input* in = CurrentInput();
  if (!in) return false;
  auto any = [](const auto& a) { return std::find(a.begin(), a.end(), true) != a.end(); };
  return any(in->keyUp_) || any(in->up_);
}

namespace {
// The keys of an action; Shift turns Tab into Previous.
bool ActionKeys(NavAction a, bool (*pressed)(KeyCode)) {
  // Shift is read as held whatever pressed asks, because it normally goes down some frames before
  // Tab. Testing it with pressed would demand both in the same frame.
  const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  switch (a) {
    case NavAction::Up: return pressed(KeyCode::UpArrow) || pressed(KeyCode::PadUp);
    case NavAction::Down: return pressed(KeyCode::DownArrow) || pressed(KeyCode::PadDown);
    case NavAction::Left: return pressed(KeyCode::LeftArrow) || pressed(KeyCode::PadLeft);
    case NavAction::Right: return pressed(KeyCode::RightArrow) || pressed(KeyCode::PadRight);
    case NavAction::Select: return pressed(KeyCode::Space) || pressed(KeyCode::Return) || pressed(KeyCode::PadA);
    case NavAction::Back: return pressed(KeyCode::Escape) || pressed(KeyCode::PadB) || pressed(KeyCode::PadBack);
    case NavAction::Next: return (pressed(KeyCode::Tab) && !shift) || pressed(KeyCode::PadRightShoulder);
    case NavAction::Previous: return (pressed(KeyCode::Tab) && shift) || pressed(KeyCode::PadLeftShoulder);
    case NavAction::Pause: return pressed(KeyCode::PadStart);
  }
  return false;
}
}  // namespace

bool Input::GetActionDown(NavAction a) {
  return ActionKeys(a, [](KeyCode k) { return Input::GetKeyDown(k); });
}
// Compares how many repeats were due by this frame with how many by the last, and is true when the
// count grew. For a key down at 0 s, a step from 0.38 to 0.42 goes from -1 to 0 and fires; 0.48 to
// 0.52 goes from 0 to 1 and fires again. A slow frame from 0.45 to 0.75 goes from 0 to 3 and still
// gives a single true.
bool Input::GetKeyRepeat(KeyCode k) {
  Input* in = CurrentInput();
  if (!in || !ValidKey(k)) return false;
  const size_t i = size_t(k);
  if (in->keyDown_[i]) return true;
  if (!in->keyHeld_[i]) return false;
  // The number of repeats due by a time: none before the delay, then one per interval.
  auto due = [&](double t) {
    const double held = t - in->keySince_[i] - kRepeatDelay;
    // The -1 must differ from the 0 of the first repeat, or passing the delay would not show as a
    // change.
    return held < 0 ? -1.0 : std::floor(held / kRepeatInterval);
  };
  return due(in->now_) > due(in->before_);
}

bool Input::GetActionRepeat(NavAction a) {
  return ActionKeys(a, [](KeyCode k) { return Input::GetKeyRepeat(k); });
}

bool Input::GetActionUp(NavAction a) {
  return ActionKeys(a, [](KeyCode k) { return Input::GetKeyUp(k); });
}

Vector2Int Input::screenSize() {
  Input* in = CurrentInput();
  return in ? in->screen_ : Vector2Int{};
}

void Input::SetScreenSize(int width, int height) {
  // A width or height of 0 or less is stored as 1. Without a current engine the call does nothing.
  if (Input* in = CurrentInput()) in->screen_ = {std::max(width, 1), std::max(height, 1)};
}

// Uses the height stored at the time of the call, so SetScreenSize has to come before converting
// positions for a new size. With a height of 1920, y = 100 from the top becomes 1820.
Vector2 Input::FromTopLeft(Vector2 pixel) { return {pixel.x, float(screenSize().y) - pixel.y}; }

void Input::AddSource(std::shared_ptr<InputSource> source) {
  if (source) sources_.push_back(std::move(source));
}

void Input::RemoveSource(const InputSource* source) {
  // Removes each entry for this source, so one that was added twice is gone altogether. A pointer
  // that isn't in the list changes nothing.
  std::erase_if(sources_, [&](const auto& s) { return s.get() == source; });
}

// The built-in queue is a separate member and goes on being polled.
void Input::ClearSources() { sources_.clear(); }

// Ended touches are passed over, so a finger that lifts and lands again within one frame gets a
// new entry beside the old one. The pointer is good only until touches_ next grows or shrinks.
Touch* Input::FindTouch(int finger) {
  for (auto& t : touches_)
    if (t.fingerId == finger && t.phase != Touch::Phase::Ended && t.phase != Touch::Phase::Canceled) return &t;
  return nullptr;
}

// Must run before the frame's events are applied, since it wipes what they set. Ended touches go
// now, after having been readable for one frame. Held buttons, held keys and the pointer position
// carry over.
void Input::BeginFrame() {
  std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended || t.phase == Touch::Phase::Canceled; });
  for (auto& t : touches_) {
    t.phase = Touch::Phase::Stationary;
    t.deltaPosition = {};
  }
  down_.fill(false);
  up_.fill(false);
  keyDown_.fill(false);
  keyUp_.fill(false);
}

void Input::Apply(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::KeyDown:
      if (!ValidKey(e.key)) return;
      if (!keyHeld_[size_t(e.key)]) {   // repeats while held are not presses
        keyDown_[size_t(e.key)] = true;
        // Start of the repeat delay. It takes now_, so OnInput has to set the time before it
        // applies events.
        keySince_[size_t(e.key)] = now_;
      }
      keyHeld_[size_t(e.key)] = true;
      return;
    case T::KeyUp:
      if (!ValidKey(e.key)) return;
      // A release without a press before it is not reported as up.
      if (keyHeld_[size_t(e.key)]) keyUp_[size_t(e.key)] = true;
      keyHeld_[size_t(e.key)] = false;
      return;
    default: break;
  }

  // Mouse buttons and the pointer: driven by the mouse, or by a finger that goes down
  // while no other finger drives them.
  auto button = [&](size_t b) {
    // Down and up are set only on a change of state, so a repeated press or a stray release leaves
    // no flag. A move passes through without effect.
    if (e.type == T::PointerDown) {
      if (!held_[b]) down_[b] = true;
      held_[b] = true;
    } else if (e.type == T::PointerUp) {
      if (held_[b]) up_[b] = true;
      held_[b] = false;
    }
  };
  if (!e.touch) {
    mouse_ = e.position;
    if (ValidButton(e.button)) button(size_t(e.button));
  } else {
    // The first finger down takes the mouse and keeps it until it lifts. If fingers 0 and 1 are
    // down and 0 lifts, the mouse is free, but 1 does not take over; it takes a new press. Since
    // -1 stands for no finger, ids must be 0 or more.
    if (e.type == T::PointerDown && mouseFinger_ < 0) mouseFinger_ = e.finger;
    if (e.finger == mouseFinger_) {
      mouse_ = e.position;
      button(0);
      if (e.type == T::PointerUp) mouseFinger_ = -1;
    }
  }

  // Touches.
  const bool isTouch = e.touch || (mouseAsTouch && e.button == 0);
  if (!isTouch) return;
  // A mouse acting as a touch uses id 0, the same entry a real finger 0 would use.
  const int finger = e.touch ? e.finger : 0;
  if (!e.touch && e.type == T::PointerMove && !held_[0] && !FindTouch(finger)) return;   // hovering mouse
  Touch* t = FindTouch(finger);
  switch (e.type) {
    case T::PointerDown:
      if (t) break;   // a second down for a finger that is down: only a move
      touches_.push_back({finger, e.position, {}, Touch::Phase::Began});
      return;
    case T::PointerUp:
      if (!t) return;
      // Added up, because several events may arrive in one frame: moves from x = 10 to 14 and then
      // 20 give 4 + 6 = 10.
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      t->phase = Touch::Phase::Ended;
      return;
    default: break;
  }
  if (!t) return;
  t->deltaPosition += e.position - t->position;
  t->position = e.position;
  // Began lasts for its whole frame even if the finger also moves, so readers don't miss the
  // start. Lifting overrides it: a touch that starts and ends in one frame shows only Ended.
  if (t->phase != Touch::Phase::Began) t->phase = Touch::Phase::Moved;
}

void Input::OnInput() {
  BeginFrame();
  InputClock clock;
  if (Engine* eng = Engine::CurrentOrNull()) {
    clock.frame = eng->time().frameCount;
    clock.time = eng->time().time;
    // Key repeats go by real time: a held arrow walks on under a stopped game too.
    before_ = now_;
    // Set before any event is applied, as key presses are stamped with it. The old value moves to
    // before_ first, which gives GetKeyRepeat the span of this frame.
    now_ = eng->time().unscaledTime;
  }
  events_.clear();
  queue_.Poll(clock, events_);
  // A source may add or remove sources while it is polled; the handle keeps it alive.
  for (size_t i = 0; i < sources_.size(); ++i) {
    // The loop goes by index and reads the size anew, because adding a source may move the
    // vector's storage. A source added during polling is polled in this same frame.
    std::shared_ptr<InputSource> s = sources_[i];
    s->Poll(clock, events_);
  }
  // Applied only after all polling, so a source that reads Input while it is polled still sees the
  // held state of the last frame.
  for (const auto& e : events_) Apply(e);
}

}  // namespace platform
